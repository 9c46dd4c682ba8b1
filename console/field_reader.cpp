#include "console/field_reader.hpp"
