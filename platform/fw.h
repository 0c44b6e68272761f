#pragma once
// The platform layer: everything application code may use.
#include "platform/gui/application.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/graphics.h"
#include "platform/gui/serial.h"
#include "platform/gui/thread.h"
#include "platform/gui/timer.h"
#include "platform/gui/window.h"
#include "platform/runtime/runtime.h"
