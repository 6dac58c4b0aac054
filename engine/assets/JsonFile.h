#pragma once
// The assets layer reads its files through core's JSON reader, which the
// layers below assets (the layer file, input scripts) share.
#include "engine/core/JsonFile.h"
