#include "files/file_table.hpp"
