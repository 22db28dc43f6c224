// Builds the 26 served interface files into build/ui/.
// The six scripts are bundled by esbuild; `app`, `pdf` and the picture worker keep importing
// `pdf`, `image-meta`, `demo/demo` and `plan-pages` as separate files. pdf.js's own worker and
// its image decoders are served as the package ships them.
import * as esbuild from 'esbuild';
import { mkdir, copyFile, rm, readdir } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const src = path.join(root, 'src');
// Output folder: the first argument, or build/ui.
const out = path.resolve(process.argv[2] ?? path.join(root, 'build', 'ui'));

// Source entry of each shipped script, and its served path.
const scripts = {
  app: { entry: 'app/main.js', served: 'app.js' },
  pdf: { entry: 'app/formats/pdf/index.js', served: 'pdf.js' },
  'image-meta': { entry: 'app/media/image-meta/index.js', served: 'image-meta.js' },
  'demo/demo': { entry: 'demo/demo.js', served: 'demo/demo.js' },
  // Started by the page as a module worker; loaded under the policy's 'self', not by digest.
  'picture-worker': { entry: 'app/formats/workers/picture-worker.js', served: 'picture-worker.js' },
  // pdf.js and the pages of PDF plans: imported only when a PDF plan is read, so that the
  // interface does not load it at start.
  'plan-pages': { entry: 'app/media/plans/pdf-pages.js', served: 'plan-pages.js' },
};

/** Turns imports of another shipped script's entry into imports of its served file. */
function separateScripts(self) {
  return {
    name: 'separate-scripts',
    setup(build) {
      build.onResolve({ filter: /.*/ }, (args) => {
        if (args.kind === 'entry-point' || !args.path.startsWith('.')) return undefined;
        const target = path.resolve(args.resolveDir, args.path);
        for (const [name, s] of Object.entries(scripts)) {
          if (name === self || target !== path.join(src, s.entry)) continue;
          const from = path.dirname(path.join(out, scripts[self].served));
          let rel = path.relative(from, path.join(out, s.served));
          if (!rel.startsWith('.')) rel = './' + rel;
          return { path: rel, external: true };
        }
        return undefined;
      });
    },
  };
}

const fonts = [
  ['@fontsource-variable/inter/files/inter-latin-wght-normal.woff2', 'fonts/Inter-var-latin.woff2'],
  ['@fontsource-variable/bricolage-grotesque/files/bricolage-grotesque-latin-wght-normal.woff2', 'fonts/BricolageGrotesque-var-latin.woff2'],
  ['@fontsource-variable/inter/LICENSE', 'fonts/OFL-Inter.txt'],
  ['@fontsource-variable/bricolage-grotesque/LICENSE', 'fonts/OFL-BricolageGrotesque.txt'],
];

// pdf.js's parsing worker, started by `plan-pages` as a module worker under the policy's 'self',
// and the decoders of JPEG 2000 and JBIG2 images that it imports when a page has such an image
// (compiled to plain JavaScript, so that no WebAssembly needs the policy's leave).
const copied = [
  ['pdfjs-dist/build/pdf.worker.min.mjs', 'plan-pages-worker.js'],
  ['pdfjs-dist/wasm/openjpeg_nowasm_fallback.js', 'plan-pages/openjpeg_nowasm_fallback.js'],
  ['pdfjs-dist/wasm/jbig2_nowasm_fallback.js', 'plan-pages/jbig2_nowasm_fallback.js'],
];

async function main() {
  await rm(out, { recursive: true, force: true });
  await mkdir(path.join(out, 'demo'), { recursive: true });
  await mkdir(path.join(out, 'fonts'), { recursive: true });
  await mkdir(path.join(out, 'plan-pages'), { recursive: true });

  for (const [name, s] of Object.entries(scripts)) {
    await esbuild.build({
      entryPoints: [path.join(src, s.entry)],
      outfile: path.join(out, s.served),
      bundle: true,
      format: 'esm',
      target: 'es2022',
      charset: 'utf8',
      legalComments: 'none',
      logLevel: 'warning',
      plugins: [separateScripts(name)],
    });
  }

  await esbuild.build({
    entryPoints: [path.join(src, 'styles', 'main.css')],
    outfile: path.join(out, 'styles.css'),
    bundle: true,
    charset: 'utf8',
    logLevel: 'warning',
    external: ['./fonts/*'],
  });

  await copyFile(path.join(src, 'index.html'), path.join(out, 'index.html'));
  await copyFile(path.join(src, 'icon.svg'), path.join(out, 'icon.svg'));
  for (const f of await readdir(path.join(src, 'demo'))) {
    if (/^(\d\d|logo)\.png$/.test(f) || f === 'demo.json') {
      await copyFile(path.join(src, 'demo', f), path.join(out, 'demo', f));
    }
  }
  for (const [from, to] of [...fonts, ...copied]) {
    await copyFile(path.join(root, 'node_modules', from), path.join(out, to));
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
