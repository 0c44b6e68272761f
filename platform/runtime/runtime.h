#pragma once
// Everything of the runtime half of the layer.
#include "platform/runtime/date.h"
#include "platform/runtime/files.h"
#include "platform/runtime/lists.h"
#include "platform/runtime/text.h"
