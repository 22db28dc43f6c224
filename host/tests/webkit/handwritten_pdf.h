#pragma once
// Small PDFs written out by hand for the tests of PDF plans: each page filled with its colour,
// a dark bar along its top and a line of text, and optionally an image and drawn lines.
#include <string>
#include <vector>

namespace merkalo::test {

struct PdfPage {
    int width, height;  // points
    const char* fill;  // "r g b", 0 to 1
    const char* text;  // set in Helvetica (not embedded)
    std::string jp2 = {};  // a 64 × 48 JPEG 2000 image over the lower left quarter, or none
    std::string drawing = {};  // content operators painted last (lines, shapes), or none
};

// The bytes of a PDF of `pages`, in their order.
std::string handwritten_pdf(const std::vector<PdfPage>& pages);

}  // namespace merkalo::test
