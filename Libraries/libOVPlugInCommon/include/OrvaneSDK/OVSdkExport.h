#pragma once
// Plug-ins build with hidden visibility; the interface classes keep default visibility so that
// their type information and virtual tables are shared between the host and every plug-in.
#define OV_SDK_API __attribute__((visibility("default")))
