#include "files/file_device.hpp"
