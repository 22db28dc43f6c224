// An A1 floor plan as a PDF (841 × 594 mm, landscape): a grid of rooms with walls, doors, room
// labels and dimension lines, its fonts embedded by cairo, as an architect's export would be.
import { makePdf, withEmbeddedFonts } from '../../tests/fixtures/plan-pdfs.mjs';

const MM = 72 / 25.4;
export const A1_WIDTH = Math.round(841 * MM);
export const A1_HEIGHT = Math.round(594 * MM);

/** The plan's drawing: a grid of rooms with thick walls, door arcs, labels and dimension lines. */
function floorPlan() {
  const W = A1_WIDTH;
  const H = A1_HEIGHT;
  let ops = '0 0 0 RG 0 0 0 rg 1 J 1 j\n';
  let room = 0;
  for (let y = 60; y + 110 < H - 180; y += 110) {
    for (let x = 60; x + 140 < W - 60; x += 140) {
      room += 1;
      ops += `4 w ${x} ${y} 140 110 re S\n`;
      // A door: its leaf and its swing.
      ops += `1 w ${x + 20} ${y} m ${x + 20} ${y + 30} l S ${x + 20} ${y + 30} m ${x + 36} ${y + 30} ${x + 50} ${y + 16} ${x + 50} ${y} c S\n`;
      // Dimension lines with ticks.
      ops += `0.3 w ${x} ${y - 8} m ${x + 140} ${y - 8} l S ${x} ${y - 12} m ${x} ${y - 4} l S ${x + 140} ${y - 12} m ${x + 140} ${y - 4} l S\n`;
      ops += `BT /F1 9 Tf ${x + 45} ${y + 60} Td (Raum ${room}) Tj 0 -12 Td (${(14 + (room % 9)).toFixed(1)} m2) Tj ET\n`;
      ops += `BT /F1 6 Tf ${x + 58} ${y - 16} Td (3,50) Tj ET\n`;
    }
  }
  return { ops, rooms: room };
}

/**
 * The A1 plan's PDF bytes and its number of rooms.
 * @param {string} dir a folder for cairo's files
 * @returns {{ pdf: Buffer, rooms: number }}
 */
export function a1PlanPdf(dir) {
  const { ops, rooms } = floorPlan();
  return { pdf: withEmbeddedFonts(dir, makePdf([{ width: A1_WIDTH, height: A1_HEIGHT, fill: [1, 1, 1], drawing: ops }])), rooms };
}
