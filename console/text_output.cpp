#include "console/text_output.hpp"
