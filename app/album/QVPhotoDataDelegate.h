// The album data source lives with the base services, so that screens outside the album
// (the share compose screens) can read photos without depending on the album's pages.
#pragma once

#include "app/base/QVPhotoDataDelegate.h"
