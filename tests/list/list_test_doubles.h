#pragma once

// Kept only for folder_walk_test.cpp until it includes the shared helpers
// itself: support/doubles.h and support/printers.h. Then delete this file.
#include "support/copy_list_entries.h"
#include "support/doubles.h"
#include "support/printers.h"
