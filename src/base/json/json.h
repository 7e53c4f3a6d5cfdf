// The JSON module: values, the text reader, the writer and the declarative record codec.
#pragma once

#include "base/json/codec.h"
#include "base/json/decode_error.h"
#include "base/json/text_reader.h"
#include "base/json/value.h"
#include "base/json/writer.h"
