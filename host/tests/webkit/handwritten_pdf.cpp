/*
 * Builds a PDF in memory as one string. Object bodies are collected in a vector, then written out
 * numbered, followed by a cross-reference table of their byte offsets. An object's number is its
 * index plus one, so later objects are referred to by the vector's size right after the push.
 * Fill, text and drawing go in unescaped.
 */
#include "handwritten_pdf.h"

#include <cstddef>

namespace merkalo::test {

std::string handwritten_pdf(const std::vector<PdfPage>& pages) {
    // Slots 1 and 2, the catalogue and page tree, are filled after the loop, once the page numbers
    // are known. Every page names object 3 as /F1.
    std::vector<std::string> objects = {"", "", "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    std::string kids;
    for (const PdfPage& p : pages) {
        // Integer division: a height of 800 gives a bar of 80 starting at y = 720, and text of
        // size 66.
        const int bar = p.height / 10;
        std::string content = std::string(p.fill) + " rg 0 0 " + std::to_string(p.width) + " " + std::to_string(p.height) +
                              " re f 0.1 0.1 0.1 rg 0 " + std::to_string(p.height - bar) + " " + std::to_string(p.width) +
                              " " + std::to_string(bar) + " re f BT /F1 " + std::to_string(p.height / 12) + " Tf 0 0 0 rg " +
                              std::to_string(p.width / 10) + " " + std::to_string(p.height / 2) + " Td (" + p.text + ") Tj ET\n";
        std::string images;
        if (!p.jp2.empty()) {
            objects.push_back("<< /Type /XObject /Subtype /Image /Width 64 /Height 48 /Filter /JPXDecode /Length " +
                              std::to_string(p.jp2.size()) + " >>\nstream\n" + p.jp2 + "\nendstream");
            // The size is now the image's own number: 4 if the first page has one, with its
            // content 5 and page 6.
            images = " /XObject << /Im1 " + std::to_string(objects.size()) + " 0 R >>";
            content += "q " + std::to_string(p.width / 2) + " 0 0 " + std::to_string(p.height / 2) + " 0 0 cm /Im1 Do Q\n";
        }
        if (!p.drawing.empty()) content += "q " + p.drawing + " Q\n";
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
        const std::string stream = std::to_string(objects.size());
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(p.width) + " " +
                          std::to_string(p.height) + "] /Resources << /Font << /F1 3 0 R >>" + images + " >> /Contents " +
                          stream + " 0 R >>");
        kids += std::to_string(objects.size()) + " 0 R ";
    }
    objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
    std::string out = "%PDF-1.7\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it points at the object's number.
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    // One entry more than there are objects, as entry 0 heads the free list.
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t o : offsets) {
        std::string n = std::to_string(o);
        // Entries must be exactly 20 bytes long, so the offset is padded to ten digits: object 1
        // starts at 9, written 0000000009.
        out += std::string(10 - n.size(), '0') + n + " 00000 n \n";
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

}  // namespace merkalo::test
