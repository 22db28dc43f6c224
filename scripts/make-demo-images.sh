#!/usr/bin/env bash
# Draws the example project's images (src/demo/01.png … 08.png, logo.png) as flat SVG drawings
# and renders them to 8-bit RGB PNG without any metadata chunk. Run by hand; the PNGs are kept
# in the repository, so the build does not need this script.
set -euo pipefail
cd "$(dirname "$0")/.."

out=src/demo
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Palette.
CREAM='#f6f0e1'
PANEL='#fbf8ef'
NAVY='#1f2d4d'
INK='#4a5468'
MUTED='#5d6679'
WALL='#ece3cf'
SHADE='#ddd2ba'
WOOD='#d6c8a8'
GLASS='#d3e0e6'
AMBER='#e39f17'
RED='#c93a2e'
FONT="font-family=\"Liberation Sans, Nimbus Sans, DejaVu Sans, sans-serif\""

# Renders $1.svg to $2 (width $3, height $4): opaque RGB, 8 bits, no ancillary chunks.
render() {
  local svg=$1 png=$2 w=$3 h=$4
  if command -v rsvg-convert >/dev/null 2>&1; then
    rsvg-convert -w "$w" -h "$h" -o "$tmp/raw.png" "$svg"
  else
    /usr/bin/convert -background "$CREAM" "$svg" "$tmp/raw.png"
  fi
  /usr/bin/convert "$tmp/raw.png" -background "$CREAM" -alpha remove -alpha off \
    -resize "${w}x${h}!" -depth 8 -strip \
    -define png:exclude-chunks=date,time,tEXt,zTXt,iTXt,bKGD,cHRM,gAMA,iCCP,sRGB,pHYs,tIME,eXIf \
    -define png:color-type=2 -define png:bit-depth=8 \
    "PNG24:$png"
}

# The sheet around a scene: ground, frame, badge, title, caption line, footer.
# $1 number, $2 title, $3 width, $4 height, scene SVG on stdin (drawn in the scene box).
sheet() {
  local num=$1 title=$2 w=$3 h=$4
  local sw=$((w - 76)) sh=$((h - 178))
  cat <<EOF
<svg xmlns="http://www.w3.org/2000/svg" width="$w" height="$h" viewBox="0 0 $w $h" $FONT>
<rect width="$w" height="$h" fill="$CREAM"/>
<rect x="14" y="14" width="$((w - 28))" height="$((h - 28))" fill="none" stroke="$NAVY" stroke-width="1.5"/>
<rect x="38" y="36" width="58" height="42" rx="8" fill="$AMBER"/>
<text x="67" y="66" text-anchor="middle" font-size="24" font-weight="700" fill="$NAVY">$num</text>
<text x="112" y="63" font-size="30" font-weight="700" fill="$NAVY">$title</text>
<text x="113" y="84" font-size="12" letter-spacing="1.6" fill="$MUTED">MUSTERZEICHNUNG · KEIN BAUSTELLENFOTO</text>
<rect x="38" y="104" width="$sw" height="$sh" rx="6" fill="$PANEL" stroke="#d8cdb4" stroke-width="1"/>
<svg x="38" y="104" width="$sw" height="$sh" viewBox="0 0 $sw $sh" overflow="hidden">
EOF
  cat
  cat <<EOF
</svg>
<line x1="38" y1="$((h - 54))" x2="$((w - 38))" y2="$((h - 54))" stroke="#c9bea5" stroke-width="1"/>
<text x="38" y="$((h - 32))" font-size="11.5" letter-spacing="2" fill="$MUTED" xml:space="preserve">MERKALOBILDER  /  LOKALES BEISPIEL</text>
</svg>
EOF
}

# Landscape scene box: 764 × 422; portrait: 524 × 642.

scene01() { # Entrance floor tiles, joints marked.
  cat <<EOF
<rect width="764" height="150" fill="$WALL"/>
<rect x="318" y="22" width="128" height="128" fill="$WOOD" stroke="$INK" stroke-width="2"/>
<rect x="330" y="34" width="104" height="116" fill="none" stroke="$INK" stroke-width="1.2"/>
<circle cx="420" cy="96" r="4" fill="$INK"/>
<line x1="0" y1="142" x2="764" y2="142" stroke="$INK" stroke-width="1.2"/>
<polygon points="120,150 644,150 764,422 0,422" fill="#e7dfcc" stroke="$INK" stroke-width="2"/>
EOF
  awk -v ink="$INK" 'BEGIN {
    for (k = 0; k <= 8; k++) {
      printf "<line x1=\"%.1f\" y1=\"150\" x2=\"%.1f\" y2=\"422\" stroke=\"%s\" stroke-width=\"1.4\"/>\n", 120 + k * 524 / 8, k * 764 / 8, ink
    }
    split("172 198 230 270 320 384", ys, " ")
    for (i = 1; i <= 6; i++) {
      y = ys[i]; t = (y - 150) / 272
      printf "<line x1=\"%.1f\" y1=\"%d\" x2=\"%.1f\" y2=\"%d\" stroke=\"%s\" stroke-width=\"1.4\"/>\n", 120 - 120 * t, y, 644 + 120 * t, y, ink
    }
  }'
  cat <<EOF
<polygon points="326,152 438,152 446,168 318,168" fill="#b9aa88" stroke="$INK" stroke-width="1"/>
<line x1="434.5" y1="198" x2="477.5" y2="320" stroke="$AMBER" stroke-width="5" stroke-linecap="round" stroke-dasharray="14 9"/>
<ellipse cx="286" cy="320" rx="52" ry="24" fill="none" stroke="$RED" stroke-width="4"/>
<line x1="334" y1="308" x2="392" y2="262" stroke="$RED" stroke-width="3"/>
<circle cx="398" cy="257" r="13" fill="$RED"/>
<text x="398" y="262" text-anchor="middle" font-size="14" font-weight="700" fill="#fff">1</text>
EOF
}

scene02() { # Window reveal with a marked spot.
  cat <<EOF
<rect width="524" height="642" fill="$WALL"/>
<polygon points="102,80 422,80 372,130 152,130" fill="$SHADE"/>
<polygon points="102,80 152,130 152,470 102,520" fill="#e4d9c1"/>
<polygon points="422,80 422,520 372,470 372,130" fill="#d2c6ab"/>
<polygon points="102,520 152,470 372,470 422,520" fill="#cfc3a7"/>
<rect x="102" y="80" width="320" height="440" fill="none" stroke="$INK" stroke-width="2"/>
<line x1="102" y1="80" x2="152" y2="130" stroke="$INK" stroke-width="1.2"/>
<line x1="422" y1="80" x2="372" y2="130" stroke="$INK" stroke-width="1.2"/>
<line x1="102" y1="520" x2="152" y2="470" stroke="$INK" stroke-width="1.2"/>
<line x1="422" y1="520" x2="372" y2="470" stroke="$INK" stroke-width="1.2"/>
<rect x="152" y="130" width="220" height="340" fill="$GLASS" stroke="$NAVY" stroke-width="8"/>
<line x1="262" y1="130" x2="262" y2="470" stroke="$NAVY" stroke-width="6"/>
<line x1="152" y1="300" x2="372" y2="300" stroke="$NAVY" stroke-width="6"/>
<line x1="180" y1="160" x2="230" y2="210" stroke="#fff" stroke-width="3" opacity="0.8"/>
<line x1="290" y1="330" x2="340" y2="380" stroke="#fff" stroke-width="3" opacity="0.8"/>
<rect x="78" y="520" width="368" height="22" fill="$WOOD" stroke="$INK" stroke-width="2"/>
<line x1="102" y1="548" x2="422" y2="548" stroke="$AMBER" stroke-width="5" stroke-linecap="round" stroke-dasharray="16 9"/>
<rect x="108" y="290" width="40" height="86" fill="none" stroke="$RED" stroke-width="4" stroke-dasharray="10 6"/>
<path d="M 118 306 l 8 12 l -6 10 l 9 14 l -5 12" fill="none" stroke="$RED" stroke-width="2.5"/>
<line x1="104" y1="334" x2="40" y2="334" stroke="$RED" stroke-width="3"/>
<circle cx="34" cy="334" r="13" fill="$RED"/>
<text x="34" y="339" text-anchor="middle" font-size="14" font-weight="700" fill="#fff">1</text>
<rect y="590" width="524" height="52" fill="#e2d9c5"/>
<line x1="0" y1="590" x2="524" y2="590" stroke="$INK" stroke-width="1.5"/>
EOF
}

scene03() { # Staircase, wall before painting.
  cat <<EOF
<rect width="764" height="422" fill="$WALL"/>
<rect x="0" y="0" width="360" height="422" fill="#f3eddf"/>
<line x1="360" y1="0" x2="360" y2="190" stroke="$INK" stroke-width="1" stroke-dasharray="4 4"/>
EOF
  # Steps rising to the right.
  awk -v ink="$INK" -v fill="$SHADE" 'BEGIN {
    x = 40; y = 422; d = "M 40 422"
    for (i = 0; i < 9; i++) { y -= 36; d = d sprintf(" L %d %d", x, y); x += 76; d = d sprintf(" L %d %d", x, y) }
    d = d sprintf(" L %d 422 Z", x)
    printf "<path d=\"%s\" fill=\"%s\" stroke=\"%s\" stroke-width=\"2\" stroke-linejoin=\"round\"/>\n", d, fill, ink
    x = 40; y = 422
    for (i = 0; i < 9; i++) {
      y -= 36
      printf "<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"%s\" stroke-width=\"4\"/>\n", x, y, x + 76, y, ink
      x += 76
    }
    for (i = 0; i < 9; i += 2) {
      px = 78 + i * 76; py = 422 - (i + 1) * 36
      printf "<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"%s\" stroke-width=\"2.5\"/>\n", px, py, px, py - 92, ink
    }
  }'
  cat <<EOF
<line x1="40" y1="296" x2="724" y2="-28" stroke="$NAVY" stroke-width="7" stroke-linecap="round"/>
<rect x="392" y="34" width="300" height="120" fill="none" stroke="$AMBER" stroke-width="4" stroke-dasharray="14 8"/>
<path d="M 450 60 l 14 18 l -10 14 l 16 20 l -6 16" fill="none" stroke="$RED" stroke-width="3"/>
<path d="M 600 70 l -12 16 l 14 10 l -8 22" fill="none" stroke="$RED" stroke-width="3"/>
<rect x="40" y="36" width="64" height="40" fill="none" stroke="$INK" stroke-width="1.5"/>
<line x1="50" y1="56" x2="94" y2="56" stroke="$INK" stroke-width="1.2"/>
<circle cx="718" cy="34" r="13" fill="$RED"/>
<text x="718" y="39" text-anchor="middle" font-size="14" font-weight="700" fill="#fff">1</text>
EOF
}

scene04() { # Plant room: pipes, valves, the BESTAND box.
  cat <<EOF
<rect width="524" height="642" fill="$WALL"/>
<rect y="570" width="524" height="72" fill="#d9cfba"/>
<line x1="0" y1="570" x2="524" y2="570" stroke="$INK" stroke-width="1.5"/>
<g fill="none" stroke="$INK" stroke-width="16" stroke-linejoin="round">
  <path d="M 70 570 L 70 110 L 524 110"/>
  <path d="M 124 570 L 124 180 L 524 180"/>
</g>
<g fill="none" stroke="#9ea5b3" stroke-width="10" stroke-linejoin="round">
  <path d="M 70 570 L 70 110 L 524 110"/>
  <path d="M 124 570 L 124 180 L 524 180"/>
</g>
<g fill="$NAVY">
  <polygon points="240,96 240,124 268,110"/><polygon points="296,96 296,124 268,110"/>
  <polygon points="340,166 340,194 368,180"/><polygon points="396,166 396,194 368,180"/>
  <polygon points="56,360 84,360 70,388"/><polygon points="56,416 84,416 70,388"/>
</g>
<line x1="268" y1="110" x2="268" y2="80" stroke="$NAVY" stroke-width="4"/>
<line x1="254" y1="78" x2="282" y2="78" stroke="$NAVY" stroke-width="5"/>
<line x1="368" y1="180" x2="368" y2="150" stroke="$NAVY" stroke-width="4"/>
<line x1="354" y1="148" x2="382" y2="148" stroke="$NAVY" stroke-width="5"/>
<circle cx="124" cy="300" r="24" fill="#fff" stroke="$NAVY" stroke-width="4"/>
<line x1="124" y1="300" x2="136" y2="286" stroke="$RED" stroke-width="3"/>
<rect x="230" y="300" width="236" height="180" rx="4" fill="$WOOD" stroke="$NAVY" stroke-width="3"/>
<rect x="246" y="316" width="204" height="148" fill="none" stroke="$INK" stroke-width="1.2"/>
<text x="348" y="400" text-anchor="middle" font-size="30" font-weight="700" letter-spacing="2" fill="$NAVY">BESTAND</text>
<line x1="348" y1="180" x2="348" y2="300" stroke="$INK" stroke-width="6"/>
<rect x="214" y="284" width="268" height="212" fill="none" stroke="$AMBER" stroke-width="4" stroke-dasharray="14 8"/>
<circle cx="368" cy="170" r="40" fill="none" stroke="$RED" stroke-width="4"/>
<line x1="404" y1="150" x2="452" y2="126" stroke="$RED" stroke-width="3"/>
<circle cx="462" cy="120" r="13" fill="$RED"/>
<text x="462" y="125" text-anchor="middle" font-size="14" font-weight="700" fill="#fff">1</text>
EOF
}

scene05() { # Balcony door with its threshold and joint.
  cat <<EOF
<rect width="764" height="422" fill="$WALL"/>
<rect y="372" width="764" height="50" fill="#ddd3bd"/>
<line x1="0" y1="372" x2="764" y2="372" stroke="$INK" stroke-width="1.5"/>
<rect x="236" y="18" width="292" height="346" fill="$NAVY"/>
<rect x="250" y="32" width="264" height="332" fill="$GLASS"/>
<line x1="250" y1="240" x2="514" y2="240" stroke="#8f9aa6" stroke-width="3"/>
<g stroke="#8f9aa6" stroke-width="3">
  <line x1="270" y1="240" x2="270" y2="330"/><line x1="320" y1="240" x2="320" y2="330"/>
  <line x1="370" y1="240" x2="370" y2="330"/><line x1="420" y1="240" x2="420" y2="330"/>
  <line x1="470" y1="240" x2="470" y2="330"/>
</g>
<line x1="382" y1="32" x2="382" y2="364" stroke="$NAVY" stroke-width="10"/>
<rect x="364" y="190" width="8" height="36" rx="3" fill="$WOOD"/>
<line x1="272" y1="60" x2="330" y2="118" stroke="#fff" stroke-width="3" opacity="0.8"/>
<rect x="220" y="364" width="324" height="18" fill="#b8ad96" stroke="$INK" stroke-width="2"/>
<line x1="220" y1="382" x2="544" y2="382" stroke="$INK" stroke-width="1"/>
<rect x="206" y="350" width="352" height="46" fill="none" stroke="$RED" stroke-width="4" stroke-dasharray="12 7"/>
<line x1="228" y1="22" x2="228" y2="360" stroke="$AMBER" stroke-width="5" stroke-linecap="round" stroke-dasharray="14 8"/>
<line x1="558" y1="373" x2="626" y2="330" stroke="$RED" stroke-width="3"/>
<circle cx="634" cy="324" r="13" fill="$RED"/>
<text x="634" y="329" text-anchor="middle" font-size="14" font-weight="700" fill="#fff">1</text>
EOF
}

scene06() { # Hallway with a protective floor cover.
  cat <<EOF
<rect width="524" height="642" fill="$WALL"/>
<polygon points="0,0 192,190 192,330 0,642" fill="#e4dac3"/>
<polygon points="524,0 332,190 332,330 524,642" fill="#d9ceb4"/>
<polygon points="0,0 524,0 332,190 192,190" fill="#f1ebdd"/>
<rect x="192" y="190" width="140" height="140" fill="$WALL" stroke="$INK" stroke-width="1.5"/>
<rect x="236" y="230" width="52" height="100" fill="$WOOD" stroke="$INK" stroke-width="1.5"/>
<polygon points="192,330 332,330 524,642 0,642" fill="#cfc4ac" stroke="$INK" stroke-width="1.5"/>
<g stroke="$INK" stroke-width="1.5">
  <line x1="0" y1="0" x2="192" y2="190"/><line x1="524" y1="0" x2="332" y2="190"/>
</g>
<polygon points="60,210 130,262 130,420 60,500" fill="$WOOD" stroke="$INK" stroke-width="1.5"/>
<circle cx="118" cy="350" r="4" fill="$INK"/>
<polygon points="464,210 394,262 394,420 464,500" fill="$WOOD" stroke="$INK" stroke-width="1.5"/>
<circle cx="406" cy="350" r="4" fill="$INK"/>
<polygon points="206,340 318,340 484,642 40,642" fill="#eef1f1" stroke="$NAVY" stroke-width="2"/>
EOF
  awk -v c="#b9c2c6" 'BEGIN {
    split("362 392 432 484 550 630", ys, " ")
    for (i = 1; i <= 6; i++) {
      y = ys[i]; t = (y - 340) / 302
      printf "<line x1=\"%.1f\" y1=\"%d\" x2=\"%.1f\" y2=\"%d\" stroke=\"%s\" stroke-width=\"1.4\"/>\n", 206 - 166 * t, y, 318 + 166 * t, y, c
    }
  }'
  cat <<EOF
<line x1="206" y1="340" x2="40" y2="642" stroke="$AMBER" stroke-width="7"/>
<line x1="318" y1="340" x2="484" y2="642" stroke="$AMBER" stroke-width="7"/>
<line x1="206" y1="340" x2="318" y2="340" stroke="$AMBER" stroke-width="5"/>
<ellipse cx="400" cy="560" rx="46" ry="26" fill="none" stroke="$RED" stroke-width="4"/>
<line x1="440" y1="544" x2="482" y2="508" stroke="$RED" stroke-width="3"/>
<circle cx="490" cy="500" r="13" fill="$RED"/>
<text x="490" y="505" text-anchor="middle" font-size="14" font-weight="700" fill="#fff">1</text>
EOF
}

cone() { # $1 centre x, $2 base y
  local x=$1 y=$2
  cat <<EOF
<rect x="$((x - 46))" y="$((y - 10))" width="92" height="14" rx="3" fill="$NAVY"/>
<polygon points="$((x - 30)),$((y - 10)) $((x + 30)),$((y - 10)) $((x + 8)),$((y - 132)) $((x - 8)),$((y - 132))" fill="$AMBER" stroke="$NAVY" stroke-width="2"/>
<polygon points="$((x - 23)),$((y - 48)) $((x + 23)),$((y - 48)) $((x + 18)),$((y - 74)) $((x - 18)),$((y - 74))" fill="#fff"/>
<polygon points="$((x - 15)),$((y - 92)) $((x + 15)),$((y - 92)) $((x + 11)),$((y - 112)) $((x - 11)),$((y - 112))" fill="#fff"/>
EOF
}

scene07() { # Courtyard: two cones, a manhole, a cover.
  cat <<EOF
<rect width="764" height="422" fill="#e8eef0"/>
<rect x="0" y="20" width="300" height="180" fill="$WALL" stroke="$INK" stroke-width="1.5"/>
<rect x="300" y="50" width="464" height="150" fill="$SHADE" stroke="$INK" stroke-width="1.5"/>
EOF
  awk -v ink="$INK" -v glass="$GLASS" 'BEGIN {
    for (i = 0; i < 4; i++) printf "<rect x=\"%d\" y=\"50\" width=\"40\" height=\"52\" fill=\"%s\" stroke=\"%s\" stroke-width=\"1.5\"/>\n", 30 + i * 70, glass, ink
    for (i = 0; i < 6; i++) printf "<rect x=\"%d\" y=\"78\" width=\"44\" height=\"56\" fill=\"%s\" stroke=\"%s\" stroke-width=\"1.5\"/>\n", 330 + i * 72, glass, ink
  }'
  cat <<EOF
<polygon points="0,200 764,200 764,422 0,422" fill="#d8d0bf"/>
<g stroke="#bfb5a0" stroke-width="1.3">
  <line x1="0" y1="240" x2="764" y2="240"/><line x1="0" y1="290" x2="764" y2="290"/><line x1="0" y1="356" x2="764" y2="356"/>
  <line x1="100" y1="200" x2="20" y2="422"/><line x1="260" y1="200" x2="220" y2="422"/><line x1="420" y1="200" x2="420" y2="422"/>
  <line x1="580" y1="200" x2="620" y2="422"/><line x1="720" y1="200" x2="800" y2="422"/>
</g>
<line x1="0" y1="200" x2="764" y2="200" stroke="$INK" stroke-width="1.5"/>
<polygon points="40,300 180,286 214,352 60,372" fill="#eef1f1" stroke="$NAVY" stroke-width="2"/>
<line x1="48" y1="330" x2="196" y2="316" stroke="#b9c2c6" stroke-width="1.4"/>
<ellipse cx="430" cy="318" rx="96" ry="32" fill="#8d877b" stroke="$NAVY" stroke-width="3"/>
<ellipse cx="430" cy="318" rx="78" ry="24" fill="none" stroke="#5f5a52" stroke-width="2"/>
<g stroke="#5f5a52" stroke-width="2">
  <line x1="380" y1="306" x2="480" y2="306"/><line x1="364" y1="318" x2="496" y2="318"/><line x1="380" y1="330" x2="480" y2="330"/>
</g>
EOF
  cone 270 352
  cone 606 360
  cat <<EOF
<path d="M 270 262 Q 440 288 606 270" fill="none" stroke="$RED" stroke-width="4" stroke-dasharray="16 9"/>
<ellipse cx="430" cy="318" rx="116" ry="46" fill="none" stroke="$RED" stroke-width="4"/>
<line x1="520" y1="350" x2="560" y2="398" stroke="$RED" stroke-width="3"/>
<circle cx="566" cy="404" r="13" fill="$RED"/>
<text x="566" y="409" text-anchor="middle" font-size="14" font-weight="700" fill="#fff">1</text>
<polygon points="32,292 188,278 222,360 52,380" fill="none" stroke="$AMBER" stroke-width="4" stroke-dasharray="12 7"/>
EOF
}

scene08() { # Door at handover with a tick sign.
  cat <<EOF
<rect width="524" height="642" fill="$WALL"/>
<rect y="590" width="524" height="52" fill="#ddd3bd"/>
<line x1="0" y1="590" x2="524" y2="590" stroke="$INK" stroke-width="1.5"/>
<rect x="112" y="70" width="260" height="520" fill="$NAVY"/>
<rect x="130" y="88" width="224" height="502" fill="$WOOD" stroke="$INK" stroke-width="1.5"/>
<rect x="156" y="120" width="172" height="180" fill="none" stroke="$INK" stroke-width="1.5"/>
<rect x="156" y="340" width="172" height="210" fill="none" stroke="$INK" stroke-width="1.5"/>
<rect x="318" y="318" width="26" height="8" rx="3" fill="$NAVY"/>
<circle cx="324" cy="340" r="5" fill="$NAVY"/>
<rect x="124" y="150" width="8" height="34" fill="#8f9aa6"/>
<rect x="124" y="470" width="8" height="34" fill="#8f9aa6"/>
<circle cx="440" cy="150" r="44" fill="$NAVY"/>
<path d="M 418 151 L 434 168 L 464 132" fill="none" stroke="$AMBER" stroke-width="9" stroke-linecap="round" stroke-linejoin="round"/>
<line x1="372" y1="70" x2="372" y2="590" stroke="$AMBER" stroke-width="5" stroke-linecap="round" stroke-dasharray="16 9" transform="translate(10 0)"/>
<rect x="96" y="54" width="96" height="60" fill="none" stroke="$RED" stroke-width="4" stroke-dasharray="10 6"/>
<line x1="96" y1="84" x2="46" y2="84" stroke="$RED" stroke-width="3"/>
<circle cx="38" cy="84" r="13" fill="$RED"/>
<text x="38" y="89" text-anchor="middle" font-size="14" font-weight="700" fill="#fff">1</text>
EOF
}

titles=(Eingangsbereich Fensterlaibung Treppenhaus Technikraum Balkontür Flur Innenhof Übergabe)
for i in 1 2 3 4 5 6 7 8; do
  num=$(printf '%02d' "$i")
  # Odd numbers are landscape, even numbers portrait.
  if ((i % 2)); then w=840 h=600; else w=600 h=820; fi
  "scene$num" | sheet "$num" "${titles[$((i - 1))]}" "$w" "$h" >"$tmp/$num.svg"
  render "$tmp/$num.svg" "$out/$num.png" "$w" "$h"
done

cat >"$tmp/logo.svg" <<EOF
<svg xmlns="http://www.w3.org/2000/svg" width="120" height="64" viewBox="0 0 120 64">
<rect width="120" height="64" fill="$CREAM"/>
<circle cx="84" cy="20" r="10" fill="$AMBER"/>
<polygon points="8,56 42,14 62,38 74,26 112,56" fill="$NAVY"/>
<polygon points="42,14 50,24 44,22 38,27 35,23" fill="$CREAM" opacity="0.9"/>
</svg>
EOF
render "$tmp/logo.svg" "$out/logo.png" 120 64
