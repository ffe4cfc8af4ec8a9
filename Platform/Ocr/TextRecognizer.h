#pragma once
// Text recognition in images: finds the lines of text in a picture and reads
// each one. Results are per line, with the line's best reading and its box in
// normalised image coordinates (0…1 on both axes, origin at the bottom-left
// corner, y growing upward), so callers never deal with pixel sizes.
//
// Backend: Tesseract 5 with its English LSTM model
// (TesseractTextRecognizer.cpp). A run that cannot happen (no model data, an
// image the engine refuses) is reported as an error, never as "no text".

#include <memory>
#include <string>
#include <vector>

#include "Platform/Canvas/Canvas.h"

namespace orvane::platform {

/// How hard the recogniser works. `fast` reads the picture as it is;
/// `accurate` first enlarges pictures whose text would be small for the
/// engine, at several times the cost.
enum class TextRecognitionLevel { fast, accurate };

/// A rectangle in normalised image coordinates, origin bottom-left: (x, y) is
/// the lower-left corner.
struct NormalizedRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double maxX() const { return x + width; }
    double minY() const { return y; }
    double maxY() const { return y + height; }
    bool operator==(const NormalizedRect&) const = default;
};

struct RecognizedTextLine {
    std::string text;             // best reading, UTF-8, as the engine returned it
    NormalizedRect boundingBox;   // the line's box
    double confidence01 = 0;      // the engine's confidence in the reading
    bool operator==(const RecognizedTextLine&) const = default;
};

struct TextRecognitionOptions {
    TextRecognitionLevel level = TextRecognitionLevel::accurate;
    /// Dictionary-driven correction of readings. Off reads text literally
    /// (identifiers, units), which is what auditing interface text needs.
    bool usesLanguageCorrection = false;
    /// Lines whose box is lower than this fraction of the image height are
    /// dropped.
    double minimumTextHeight = 0.015;
};

struct TextRecognitionResult {
    std::vector<RecognizedTextLine> lines;  // top to bottom, as read
    std::string error;                      // empty when the run succeeded

    bool succeeded() const { return error.empty(); }
};

class TextRecognizer {
public:
    virtual ~TextRecognizer() = default;

    /// Reads every line of text in `image`. Safe to call from several threads
    /// at once; blocks the calling thread while the engine runs.
    virtual TextRecognitionResult recognize(const CanvasImage& image, const TextRecognitionOptions& options) = 0;
};

/// The Tesseract-backed recogniser. Engines are created on first use (loading
/// the model takes a while) and kept for later runs.
std::unique_ptr<TextRecognizer> makeTesseractTextRecognizer();

/// One recogniser shared by the whole process.
TextRecognizer& sharedTextRecognizer();

}  // namespace orvane::platform
