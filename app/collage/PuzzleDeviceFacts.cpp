/*
 * Passes both device facts through: the model code from the app's device helper and the height
 * from the platform.
 */
#include "app/collage/PuzzleDeviceFacts.h"

#include "app/base/QVDevice.h"
#include "platform/foundation/Device.h"

int PuzzleDeviceFacts::deviceType() { return QVDevice::deviceType(); }

double PuzzleDeviceFacts::fullScreenHeight() { return kit::Device::screenHeight(); }
