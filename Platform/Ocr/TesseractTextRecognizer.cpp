// Text recognition over Tesseract 5 (libtesseract) with its English LSTM
// model.
//
// Implements:
//  - line-level results: the reading of each text line and its box,
//    normalised with the origin at the bottom-left;
//  - two levels: `fast` reads the picture at its own size; `accurate`
//    enlarges pictures whose text would be small for the model and reads
//    them again (boxes still refer to the original picture);
//  - language correction off: the dictionaries the LSTM decoder would
//    consult are not loaded, so identifiers and units are read literally;
//  - a minimum line height as a fraction of the picture height;
//  - failures (no model, refused image) as errors.
//
// A Tesseract engine takes a noticeable time to load its model and is not
// safe to share between threads, so idle engines are pooled per settings and
// each run borrows one for its duration.

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Ocr/TextRecognizer.h"

namespace orvane::platform {

namespace {

// ---------------------------------------------------------------------------
// [SECTION] Engine settings
// ---------------------------------------------------------------------------

struct EngineKey {
    TextRecognitionLevel level;
    bool usesLanguageCorrection;
    auto operator<=>(const EngineKey&) const = default;
};

// The accurate level enlarges a picture whose shorter side is below this, so
// that interface-sized text (a dozen pixels high) reaches the glyph sizes the
// model reads best.
constexpr int kEnlargeBelowShorterSide = 1400;
constexpr int kEnlargement = 2;

// Dictionaries the LSTM decoder consults when they are loaded. These are
// initialisation settings: they only take effect when given to Init().
constexpr const char* kDictionarySettings[] = {
    "load_system_dawg", "load_freq_dawg",   "load_unambig_dawg", "load_punc_dawg",
    "load_number_dawg", "load_bigram_dawg",
};

struct EngineDeleter {
    void operator()(tesseract::TessBaseAPI* api) const {
        api->End();
        delete api;
    }
};
using Engine = std::unique_ptr<tesseract::TessBaseAPI, EngineDeleter>;

// Engine set-up touches settings the library shares between engines, so
// engines are created one at a time.
std::mutex& creationMutex() {
    static std::mutex mutex;
    return mutex;
}

Engine createEngine(const EngineKey& key, std::string& error) {
    std::lock_guard lock(creationMutex());
    Engine api(new tesseract::TessBaseAPI());
    // The engine reports its own remarks ("Estimating resolution as …",
    // missing model files) on stderr; this system writes no log of its own.
    // Set before loading so the loading remarks are covered too.
    api->SetVariable("debug_file", "/dev/null");
    std::vector<std::string> names;
    std::vector<std::string> values;
    for (const char* name : kDictionarySettings) {
        names.emplace_back(name);
        values.emplace_back(key.usesLanguageCorrection ? "1" : "0");
    }
    names.emplace_back("debug_file");
    values.emplace_back("/dev/null");
    // The data path comes from TESSDATA_PREFIX or the distribution's default.
    if (api->Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false) != 0) {
        error = "the English text-recognition model could not be loaded";
        return nullptr;
    }
    // Fully automatic layout analysis groups skewed and scattered interface
    // labels into lines far better than the sparse-text mode, which splits a
    // slanted label into fragments.
    api->SetPageSegMode(tesseract::PSM_AUTO);
    return api;
}

// ---------------------------------------------------------------------------
// [SECTION] Pixels
// ---------------------------------------------------------------------------

struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// Premultiplied B, G, R, A → 8-bit luma (Rec. 709 weights in 8.8 fixed
// point), i.e. the picture as composited over black.
GreyImage toGrey(const CanvasImage& image) {
    GreyImage grey{image.width(), image.height(), {}};
    grey.pixels.resize(static_cast<std::size_t>(grey.width) * static_cast<std::size_t>(grey.height));
    const std::uint8_t* p = image.data();
    for (std::uint8_t& out : grey.pixels) {
        out = static_cast<std::uint8_t>((p[2] * 54 + p[1] * 183 + p[0] * 19 + 128) >> 8);
        p += 4;
    }
    return grey;
}

// Bilinear enlargement by a whole factor, sampling at pixel centres.
GreyImage enlarge(const GreyImage& in, int factor) {
    GreyImage out{in.width * factor, in.height * factor, {}};
    out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    const double scale = 1.0 / factor;
    std::vector<int> x0(static_cast<std::size_t>(out.width)), x1(x0.size());
    std::vector<int> wx(x0.size());
    for (int x = 0; x < out.width; ++x) {
        const double sx = std::clamp((x + 0.5) * scale - 0.5, 0.0, static_cast<double>(in.width - 1));
        x0[x] = static_cast<int>(sx);
        x1[x] = std::min(x0[x] + 1, in.width - 1);
        wx[x] = static_cast<int>(std::lround((sx - x0[x]) * 256));
    }
    for (int y = 0; y < out.height; ++y) {
        const double sy = std::clamp((y + 0.5) * scale - 0.5, 0.0, static_cast<double>(in.height - 1));
        const int y0 = static_cast<int>(sy);
        const int y1 = std::min(y0 + 1, in.height - 1);
        const int wy = static_cast<int>(std::lround((sy - y0) * 256));
        const std::uint8_t* r0 = in.pixels.data() + static_cast<std::size_t>(y0) * in.width;
        const std::uint8_t* r1 = in.pixels.data() + static_cast<std::size_t>(y1) * in.width;
        std::uint8_t* o = out.pixels.data() + static_cast<std::size_t>(y) * out.width;
        for (int x = 0; x < out.width; ++x) {
            const int top = r0[x0[x]] * (256 - wx[x]) + r0[x1[x]] * wx[x];
            const int bottom = r1[x0[x]] * (256 - wx[x]) + r1[x1[x]] * wx[x];
            o[x] = static_cast<std::uint8_t>((top * (256 - wy) + bottom * wy + (1 << 15)) >> 16);
        }
    }
    return out;
}

std::string trimmedCopy(const char* text) {
    std::string s = text != nullptr ? text : "";
    // The engine ends every line with a line break.
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// ---------------------------------------------------------------------------
// [SECTION] Recogniser
// ---------------------------------------------------------------------------

class TesseractTextRecognizer final : public TextRecognizer {
public:
    TextRecognitionResult recognize(const CanvasImage& image, const TextRecognitionOptions& options) override {
        TextRecognitionResult result;
        if (image.empty()) {
            result.error = "the image is empty";
            return result;
        }
        const EngineKey key{options.level, options.usesLanguageCorrection};
        Engine engine = borrow(key, result.error);
        if (!engine) return result;

        GreyImage grey = toGrey(image);
        if (options.level == TextRecognitionLevel::accurate &&
            std::min(grey.width, grey.height) < kEnlargeBelowShorterSide) {
            grey = enlarge(grey, kEnlargement);
        }
        result = read(*engine, grey, options.minimumTextHeight);
        giveBack(key, std::move(engine));
        return result;
    }

private:
    static TextRecognitionResult read(tesseract::TessBaseAPI& api, const GreyImage& grey, double minimumHeight) {
        TextRecognitionResult result;
        api.SetImage(grey.pixels.data(), grey.width, grey.height, 1, grey.width);
        if (api.Recognize(nullptr) != 0) {
            api.Clear();
            result.error = "the text-recognition engine could not read the image";
            return result;
        }
        const double w = grey.width;
        const double h = grey.height;
        std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
        if (it) {
            constexpr auto kLine = tesseract::RIL_TEXTLINE;
            do {
                if (it->Empty(kLine)) continue;
                int left = 0, top = 0, right = 0, bottom = 0;
                if (!it->BoundingBox(kLine, &left, &top, &right, &bottom)) continue;
                RecognizedTextLine line;
                line.boundingBox = {left / w, (h - bottom) / h, (right - left) / w, (bottom - top) / h};
                if (line.boundingBox.height < minimumHeight) continue;
                std::unique_ptr<char[]> text(it->GetUTF8Text(kLine));
                line.text = trimmedCopy(text.get());
                line.confidence01 = std::clamp(it->Confidence(kLine) / 100.0, 0.0, 1.0);
                result.lines.push_back(std::move(line));
            } while (it->Next(kLine));
        }
        api.Clear();
        return result;
    }

    Engine borrow(const EngineKey& key, std::string& error) {
        {
            std::lock_guard lock(mutex_);
            auto& idle = idle_[key];
            if (!idle.empty()) {
                Engine engine = std::move(idle.back());
                idle.pop_back();
                return engine;
            }
        }
        // Loading happens outside the lock so other runs are not held up.
        return createEngine(key, error);
    }

    void giveBack(const EngineKey& key, Engine engine) {
        std::lock_guard lock(mutex_);
        idle_[key].push_back(std::move(engine));
    }

    std::mutex mutex_;
    std::map<EngineKey, std::vector<Engine>> idle_;
};

}  // namespace

std::unique_ptr<TextRecognizer> makeTesseractTextRecognizer() { return std::make_unique<TesseractTextRecognizer>(); }

TextRecognizer& sharedTextRecognizer() {
    static TesseractTextRecognizer* const shared = new TesseractTextRecognizer();  // lives until the process ends
    return *shared;
}

}  // namespace orvane::platform
