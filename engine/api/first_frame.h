#pragma once

class QWidget;

namespace engine {

// The host shows its window once the engine has drawn the module's first frame. A module's view that has nothing
// to show yet (its window not styled, its root not mounted) holds that frame back; the engine draws it, and runs
// the frame callbacks waiting for it, once the view allows it. Frames after the first are never held back.
void deferFirstFrame(QWidget& view);
void allowFirstFrame(QWidget& view);
[[nodiscard]] bool firstFrameDeferred(const QWidget& view);

// The dynamic property of the view that carries it (the engine watches it change).
inline constexpr char kFirstFrameDeferredProperty[] = "dusklaneFirstFrameDeferred";

} // namespace engine
