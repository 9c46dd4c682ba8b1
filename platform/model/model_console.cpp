#include "platform/model/model_console.hpp"
