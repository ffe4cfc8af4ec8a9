// The icon font really holds every glyph the symbol table points at.

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>

#include "Platform/UI/Symbols.h"

namespace ui = orvane::platform::ui;

// FreeType gives glyph index 0 for a code point that the face's character map lacks, so a nonzero
// index proves the glyph is there. The placeholder is checked too, since unmapped names fall back
// to it.
TEST(SymbolGlyphs, EveryMappedGlyphIsInTheIconFont) {
    const char* path = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
    ASSERT_TRUE(std::filesystem::exists(path)) << "fonts-material-design-icons-iconfont is not installed";
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, path, 0, &face), 0);
    for (const auto& m : ui::symbolTable()) {
        EXPECT_NE(FT_Get_Char_Index(face, m.codepoint), 0u) << m.name << " -> " << m.materialName;
    }
    EXPECT_NE(FT_Get_Char_Index(face, ui::kPlaceholderSymbolCodepoint), 0u);
    // The face goes first: closing the library also destroys its faces.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
