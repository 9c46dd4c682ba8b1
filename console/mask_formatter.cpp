#include "console/mask_formatter.hpp"
