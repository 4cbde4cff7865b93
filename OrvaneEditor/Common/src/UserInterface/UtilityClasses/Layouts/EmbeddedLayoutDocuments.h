#pragma once
// The two resource documents as bytes compiled into the program (generated at build time from
// OrvaneEditor/rc).
#include <cstddef>

struct EmbeddedDocument {
  const char* sourcePath;  // relative to the source tree
  const unsigned char* bytes;
  size_t size;
};

const EmbeddedDocument& BitmapsDocument();
const EmbeddedDocument& DialogLayoutsDocument();
