// Flips and quarter-turn rotations of the height map, in place.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "cpu_features.h"
#include "line_passes.h"
#include "quarter_turn.h"
#include "viewer/parallel_for.h"
#include "viewer/z_holder.h"

namespace viewer {

namespace {

constexpr std::size_t kLinesPerChunk = 16;
// Quarter turns read and write in square tiles so that both sides stay in
// cache.
constexpr std::size_t kTile = 32;

// A flip moves every byte once at memory speed: below this size it is done
// before a second thread would have started (measured: at 1024 x 1024
// heights two threads took three times as long as one).
constexpr std::size_t kThreadedFlipBytes = std::size_t{16} << 20;

// Calls body(begin, end) for all lines [0, lines), on several threads only
// for arrays of many bytes.
template <typename Body>
void ForLines(std::size_t lines, std::size_t bytes, const Body& body) {
  if (bytes < kThreadedFlipBytes) {
    body(std::size_t{0}, lines);
    return;
  }
  ParallelFor(lines, kLinesPerChunk, [&](std::size_t, std::size_t begin, std::size_t end) { body(begin, end); });
}

// Exchanges column c and width - 1 - c within every line; the middle column
// of an odd width stays.
template <typename T, typename A>
void FlipColumns(std::vector<T, A>& values, std::size_t width, std::size_t height) {
  if (values.size() < width * height || width < 2) return;
  ForLines(height, width * height * sizeof(T), [&](std::size_t begin, std::size_t end) {
    for (std::size_t line = begin; line < end; ++line) detail::ReverseLine(values.data() + line * width, width);
  });
}

// Exchanges line r and height - 1 - r.
template <typename T, typename A>
void FlipLines(std::vector<T, A>& values, std::size_t width, std::size_t height) {
  if (values.size() < width * height || height < 2) return;
  ForLines(height / 2, width * height * sizeof(T), [&](std::size_t begin, std::size_t end) {
    for (std::size_t line = begin; line < end; ++line) {
      T* a = values.data() + line * width;
      T* b = values.data() + (height - 1 - line) * width;
      std::swap_ranges(a, a + width, b);
    }
  });
}

// Transposes a square n x n grid in place, tile pair by tile pair. Tiles
// stay small: on power-of-two widths the lines of a tile fall into the same
// cache sets. One thread: every swap touches a line and a column, so
// threads working on different lines fight over the same cache lines and
// two cores took longer than one (measured).
template <typename T, typename A>
void TransposeSquare(std::vector<T, A>& values, std::size_t n) {
  constexpr std::size_t kSquareTile = 8;
  for (std::size_t tileRow = 0; tileRow < ChunkCount(n, kSquareTile); ++tileRow) {
    const std::size_t r0 = tileRow * kSquareTile;
    const std::size_t r1 = std::min(n, r0 + kSquareTile);
    for (std::size_t c0 = r0; c0 < n; c0 += kSquareTile) {
      const std::size_t c1 = std::min(n, c0 + kSquareTile);
      for (std::size_t r = r0; r < r1; ++r) {
        for (std::size_t c = std::max(c0, r + 1); c < c1; ++c) {
          std::swap(values[r * n + c], values[c * n + r]);
        }
      }
    }
  }
}

// A quarter turn of a square grid needs no second array: a transposition
// followed by a flip.
template <typename T, typename A>
void RotateSquareInPlace(std::vector<T, A>& values, std::size_t n, RotateKind kind) {
  if constexpr (sizeof(T) == 4) {
    if (detail::QuarterTurnSquare32(values.data(), n, kind == RotateKind::Quarter)) return;
  }
  TransposeSquare(values, n);
  if (kind == RotateKind::Quarter) {
    FlipLines(values, n, n);  // new line i = transposed line n - 1 - i
  } else {
    FlipColumns(values, n, n);  // new column j = transposed column n - 1 - j
  }
}

// New array with point (line r, column c) of a width x height grid moved as
// the rotation kind says; arrays of another size are left alone.
template <typename T, typename A>
void RotateArray(std::vector<T, A>& values, std::size_t width, std::size_t height, RotateKind kind) {
  const std::size_t points = width * height;
  if (values.size() != points || points == 0) return;
  if (width == height && kind != RotateKind::Half) {
    RotateSquareInPlace(values, width, kind);
    return;
  }
  std::vector<T, A> rotated(points);
  const T* from = values.data();
  T* to = rotated.data();
  switch (kind) {
    case RotateKind::Quarter:  // new grid height columns x width lines
      ParallelFor(width, kTile, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t tile = 0; tile < height; tile += kTile) {
          const std::size_t tileEnd = std::min(height, tile + kTile);
          for (std::size_t newLine = begin; newLine < end; ++newLine) {
            const std::size_t c = width - 1 - newLine;
            T* out = to + newLine * height;
            for (std::size_t r = tile; r < tileEnd; ++r) out[r] = from[r * width + c];
          }
        }
      });
      break;
    case RotateKind::Half:
      ParallelFor(height, kLinesPerChunk, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t newLine = begin; newLine < end; ++newLine) {
          const T* in = from + (height - 1 - newLine) * width;
          std::reverse_copy(in, in + width, to + newLine * width);
        }
      });
      break;
    case RotateKind::ThreeQuarters:
      ParallelFor(width, kTile, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t tile = 0; tile < height; tile += kTile) {
          const std::size_t tileEnd = std::min(height, tile + kTile);
          for (std::size_t newLine = begin; newLine < end; ++newLine) {
            T* out = to + newLine * height;
            for (std::size_t newColumn = tile; newColumn < tileEnd; ++newColumn) {
              out[newColumn] = from[(height - 1 - newColumn) * width + newLine];
            }
          }
        }
      });
      break;
  }
  values.swap(rotated);
}

// Image rows run from the map's last line down, so a turn of the map is the
// opposite turn of its image: with row i = height - 1 - line, a quarter turn
// (new line width - 1 - c, new column line) takes pixel (i, c) to (c,
// height - 1 - i), which is the three-quarter rule applied to the image.
RotateKind ImageTurn(RotateKind kind) {
  switch (kind) {
    case RotateKind::Quarter:
      return RotateKind::ThreeQuarters;
    case RotateKind::ThreeQuarters:
      return RotateKind::Quarter;
    case RotateKind::Half:
      break;
  }
  return RotateKind::Half;
}

}  // namespace

void TZHolder::Flip(FlipKind kind) {
  const std::size_t width = static_cast<std::size_t>(std::max(PointsX, 0));
  const std::size_t height = static_cast<std::size_t>(std::max(PointsY, 0));
  auto apply = [&](auto& values) {
    if (kind == FlipKind::Horizontal) {
      FlipColumns(values, width, height);
    } else {
      FlipLines(values, width, height);
    }
  };
  const bool coloured = !Colors.empty() && image_.Width == PointsX && image_.Height == PointsY;
  moments_.reset();
  apply(*z_);
  // The undo copy turns with the map, or Undo would put back heights in the
  // old orientation under SNR and totals in the new one.
  if (undo_.Valid) {
    const std::size_t undoWidth = static_cast<std::size_t>(std::max(undo_.PointsX, 0));
    const std::size_t undoHeight = static_cast<std::size_t>(std::max(undo_.PointsY, 0));
    if (kind == FlipKind::Horizontal) {
      FlipColumns(undo_.Z, undoWidth, undoHeight);
    } else {
      FlipLines(undo_.Z, undoWidth, undoHeight);
    }
  }
  apply(*snr_);
  apply(*total_);
  apply(*rawA_);
  apply(*rawB_);
  if (!coloured) {
    UpdateBitmap();
  } else if (kind == FlipKind::Horizontal) {
    // Marked, not moved: the image is reversed when next read (Bitmap()),
    // so a flip followed by a recolouring, or a second flip, never moves it,
    // and a flip followed by a redraw moves it once, as before.
    imageMirrored_ = !imageMirrored_;
  } else {
    // The image's rows are the map's lines in reverse: a vertical flip of
    // one is a vertical flip of the other, mirrored or not.
    apply(image_.Pixels);
  }
}

const TPixelBuffer& TZHolder::Bitmap() const {
  if (imageMirrored_) {
    FlipColumns(image_.Pixels, static_cast<std::size_t>(std::max(image_.Width, 0)),
                static_cast<std::size_t>(std::max(image_.Height, 0)));
    imageMirrored_ = false;
  }
  return image_;
}

void TZHolder::Rotate(RotateKind kind) {
  const std::size_t width = static_cast<std::size_t>(std::max(PointsX, 0));
  const std::size_t height = static_cast<std::size_t>(std::max(PointsY, 0));
  const bool coloured = !Colors.empty() && image_.Width == PointsX && image_.Height == PointsY;
  moments_.reset();
  RotateArray(*z_, width, height, kind);
  RotateArray(*snr_, width, height, kind);
  RotateArray(*total_, width, height, kind);
  RotateArray(*rawA_, width, height, kind);
  RotateArray(*rawB_, width, height, kind);
  if (coloured) {
    (void)Bitmap();  // a pending mirror first
    RotateArray(image_.Pixels, width, height, ImageTurn(kind));
    if (kind != RotateKind::Half) std::swap(image_.Width, image_.Height);
  }
  if (undo_.Valid) {  // the undo copy turns with the map, as in Flip
    RotateArray(undo_.Z, static_cast<std::size_t>(std::max(undo_.PointsX, 0)),
                static_cast<std::size_t>(std::max(undo_.PointsY, 0)), kind);
    if (kind != RotateKind::Half) {
      std::swap(undo_.X, undo_.Y);
      std::swap(undo_.AspectX, undo_.AspectY);
      std::swap(undo_.StepX, undo_.StepY);
      std::swap(undo_.PointsX, undo_.PointsY);
      std::swap(undo_.LengthX, undo_.WidthY);
      std::swap(undo_.StartX, undo_.StartY);
    }
  }
  if (kind != RotateKind::Half) {
    // The axes change places, their values unreordered.
    std::swap(*x_, *y_);
    std::swap(AspectX, AspectY);
    std::swap(StepX, StepY);
    std::swap(PointsX, PointsY);
    std::swap(LengthX, WidthY);
    std::swap(StartX, StartY);
  }
  FireChange();
  UpdateBitmap();
}

void TZHolder::SaveUndo() {
  undo_.Valid = true;
  undo_.AspectX = AspectX;
  undo_.AspectY = AspectY;
  undo_.StepX = StepX;
  undo_.StepY = StepY;
  undo_.PointsX = PointsX;
  undo_.PointsY = PointsY;
  undo_.LengthX = LengthX;
  undo_.WidthY = WidthY;
  undo_.StartX = StartX;
  undo_.StartY = StartY;
  undo_.X = *x_;
  undo_.Y = *y_;
  undo_.Z = *z_;
}

void TZHolder::DropUndo() {
  undo_.Valid = false;
  undo_.X = {};
  undo_.Y = {};
  undo_.Z = {};
}

bool TZHolder::Undo() {
  if (!undo_.Valid) return false;
  moments_.reset();
  AspectX = undo_.AspectX;
  AspectY = undo_.AspectY;
  StepX = undo_.StepX;
  StepY = undo_.StepY;
  PointsX = undo_.PointsX;
  PointsY = undo_.PointsY;
  LengthX = undo_.LengthX;
  WidthY = undo_.WidthY;
  StartX = undo_.StartX;
  StartY = undo_.StartY;
  *x_ = std::move(undo_.X);
  *y_ = std::move(undo_.Y);
  *z_ = std::move(undo_.Z);
  DropUndo();
  FireChange();
  return true;
}

}  // namespace viewer
