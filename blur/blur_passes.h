// Which passes of the box blur a path runs: both, as boxBlur does, or one
// alone, so that a pass can be timed and tested as the blur runs it. Every
// path's entry (blur/entries.h) and the kernel (blur/kernel/passes.h) take
// it; boxBlurOnPath (blur/box_blur.h) hands it on.
#ifndef VARNATHE_BLUR_BLUR_PASSES_H
#define VARNATHE_BLUR_BLUR_PASSES_H

// RowsOnly: the horizontal pass alone; ColumnsOnly: the vertical pass
// alone, over the rows as they are.
enum class BlurPasses { Both, RowsOnly, ColumnsOnly };

#endif
