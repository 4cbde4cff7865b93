#pragma once
// The editor's two resource documents (list check-box bitmaps and icons; dialog and panel
// layouts) live inside the program. Each function registers one document in the memory file
// system (its pictures are made there when first opened) and loads it into
// wxXmlResource::Get(). Call each once at start-up, after the image and resource handlers are
// installed and before any window is created.

void Init_bitmaps_XRC();
void Init_ui_db_XRC();
