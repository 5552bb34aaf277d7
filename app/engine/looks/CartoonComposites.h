// The drawing composites built from the flow stages (FlowStages.h): the two-tone cartoon
// `Magic`, the print `PrintFilter`, the edit-quality cartoon `CartoonEditFilter`, the
// watercolour `OilPaintFilter` and the flow-based print `NewPrintFilter`. Each builds its
// whole graph when created and keeps it; tags, types and qualities are fixed for life.
//
// Every composite sets the process-wide `scaleFact` (and the watercolour
// `scaleForOilPaint`) as the catalogue expects, but hands its own value to its stages and
// keeps it for its frames, so a composite created later (say an offline still while the
// preview runs) never changes the sizes or texel steps of one already running.
#pragma once

#include "app/engine/gpu/MultiFilterConnect.h"

// Two-tone cartoon: grey and gradient at 1/s, the tensor at half that, lines at the full
// size, colour quantised at a third; tag 0 cel-shaded flat colour, any other tag the smooth colour.
// s is 1.2 with quality 1, 2.4 otherwise.
class Magic : public MultiFilterConnect {
 public:
  Magic(int tag, int quality);
  int edgeTag() const { return EdgeTag_; }

 private:
  int EdgeTag_;
};

// Black-and-white print: solid darks and outlines (extended DoG), at s = 2.
class PrintFilter : public MultiFilterConnect {
 public:
  PrintFilter();
};

// The edit cartoon at s = 2: half-size flow, full-size lines, four flow-guided bilateral
// passes at half size; tag 1 keeps the smooth colour, any other tag cel-shades it.
class CartoonEditFilter : public MultiFilterConnect {
 public:
  explicit CartoonEditFilter(int tag);
  int edgeTag() const { return edgeTag_; }

 private:
  int edgeTag_;
};

// Watercolour on textured paper ("Canvas.png"); the washes run at 1/o of the size,
// o = 1.0 for quality 0, 1.2 for quality 1, 2.4 for any other.
class OilPaintFilter : public MultiFilterConnect {
 public:
  static constexpr const char* kTextureName = "Canvas.png";
  explicit OilPaintFilter(int quality);
  float oilScale() const { return oilScale_; }
  // False when the paper texture could not be loaded.
  bool isComplete() const;

 private:
  float oilScale_;
};

// Flow-based print: type 0 the pencil line drawing (7 stages); type 1 (cel colour) and
// type 2 (smooth colour) add two flow-guided bilateral passes and a mix (10 stages).
// Any other type is type 0.
class NewPrintFilter : public MultiFilterConnect {
 public:
  explicit NewPrintFilter(int type);
  int type() const { return type_; }

 private:
  int type_;
};
