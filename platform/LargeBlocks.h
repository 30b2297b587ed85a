// Where the C library would keep a freed frame-sized block for later, it gives it back instead.
#pragma once

// Blocks from 256 KiB up (frames and their buffers) each get a mapping of their own, returned to
// the system when freed. Called as the program starts.
void GiveLargeBlocksBack();
