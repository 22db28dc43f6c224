# Reads a Word file with python-docx and prints what the Word report tests check, as JSON:
# the body's pictures in order (the package part each one shows), whether anything floats over
# them, the body's paragraph texts in order, the header's and footer's texts and field codes,
# the page's measures and the document properties; every section's page and header, the body's
# tables as cell texts and each picture's name.
import json
import sys

import docx
from docx.oxml.ns import qn

document = docx.Document(sys.argv[1])
body = document.element.body


def texts(element):
    return ["".join(t.text or "" for t in p.iter(qn("w:t"))) for p in element.iter(qn("w:p"))]


pictures = []
picture_names = []
for inline in body.iter(qn("wp:inline")):
    blip = inline.find(".//" + qn("a:blip"))
    pictures.append(document.part.related_parts[blip.get(qn("r:embed"))].partname)
    picture_names.append(inline.find(qn("wp:docPr")).get("name"))

section = document.sections[0]
header_pictures = []
for inline in section.header._element.iter(qn("wp:inline")):
    blip = inline.find(".//" + qn("a:blip"))
    header_pictures.append(section.header.part.related_parts[blip.get(qn("r:embed"))].partname)

core = document.core_properties
print(json.dumps({
    "inlineShapes": len(document.inline_shapes),
    "pictures": pictures,
    "pictureNames": picture_names,
    "sections": [{
        "width": s.page_width.pt, "height": s.page_height.pt, "orientation": str(s.orientation),
        "top": s.top_margin.pt, "header": texts(s.header._element), "footer": texts(s.footer._element),
    } for s in document.sections],
    "tables": [[[c.text for c in row.cells] for row in table.rows] for table in document.tables],
    "headerPictures": header_pictures,
    "floating": sum(1 for _ in body.iter(qn("wp:anchor"))) + sum(1 for _ in body.iter(qn("w:pict"))),
    "paragraphs": texts(body),
    "header": texts(section.header._element),
    "footer": texts(section.footer._element),
    "footerFields": [t.text.strip() for t in section.footer._element.iter(qn("w:instrText"))],
    "footerFieldChars": [c.get(qn("w:fldCharType")) for c in section.footer._element.iter(qn("w:fldChar"))],
    "page": {
        "width": section.page_width.pt, "height": section.page_height.pt,
        "left": section.left_margin.pt, "right": section.right_margin.pt,
        "top": section.top_margin.pt, "bottom": section.bottom_margin.pt,
    },
    "fonts": sorted({f.get(qn("w:ascii")) for f in body.iter(qn("w:rFonts")) if f.get(qn("w:ascii"))}),
    "core": {"title": core.title, "author": core.author, "created": core.created.isoformat() if core.created else None},
}))
