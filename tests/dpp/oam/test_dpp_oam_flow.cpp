#include "dpp_test_util.h"
