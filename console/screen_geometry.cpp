#include "console/screen_geometry.hpp"
