#include "console/line_editor.hpp"
