#include "console/key_queue.hpp"
