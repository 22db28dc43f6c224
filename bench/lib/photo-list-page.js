// Start of a page script (both engines): a project of COUNT photos whose thumbnails look like
// the intake's of camera photos (760 pixels on the longer edge, colour fields with grain, JPEG
// at the intake's quality, every fourth one upright), each distinct; resolves once the pictures
// in view have loaded. COUNT is defined by the script's maker.
{
  const app = await import('./app.js');
  const items = [];
  for (let i = 0; i < COUNT; i += 1) {
    const [w, h] = i % 4 === 3 ? [570, 760] : [760, 570];
    const seedling = new OffscreenCanvas(Math.ceil(w / 8), Math.ceil(h / 8));
    const s = seedling.getContext('2d');
    const cells = s.createImageData(seedling.width, seedling.height);
    for (let k = 0; k < cells.data.length; k += 4) {
      cells.data[k] = (i * 37 + k) % 256 ^ (Math.random() * 96);
      cells.data[k + 1] = Math.random() * 255;
      cells.data[k + 2] = (i * 11) % 256 ^ (Math.random() * 64);
      cells.data[k + 3] = 255;
    }
    s.putImageData(cells, 0, 0);
    const canvas = new OffscreenCanvas(w, h);
    const g = canvas.getContext('2d');
    g.imageSmoothingQuality = 'high';
    g.drawImage(seedling, 0, 0, w, h);
    const picture = g.getImageData(0, 0, w, h);
    for (let k = 0; k < picture.data.length; k += 4) {
      const d = (Math.random() - 0.5) * 40;
      picture.data[k] += d;
      picture.data[k + 1] += d;
      picture.data[k + 2] += d;
    }
    g.putImageData(picture, 0, 0);
    g.fillStyle = '#fff';
    g.font = '120px sans-serif';
    g.fillText(String(i + 1), 40, 200);
    const thumb = await canvas.convertToBlob({ type: 'image/jpeg', quality: 0.88 });
    items.push({ blob: thumb, thumb, date: `2026-05-${String((i % 28) + 1).padStart(2, '0')}`, caption: `Foto Nummer ${i + 1}`, marks: [], name: '', turn: 0 });
  }
  app.replaceProject({ project: '', location: '', date: '', author: '', perPage: 4, quality: 'standard' }, items, null, { isExample: false });
  const inView = () => [...document.querySelectorAll('#photo-list img.thumb')]
    .filter((img) => img.getBoundingClientRect().top < innerHeight);
  for (let k = 0; k < 500 && !inView().every((img) => img.complete && img.naturalWidth > 0); k += 1) {
    await new Promise((r) => setTimeout(r, 20));
  }
}
