// The front end's build: one main bundle for the frame and the Home screen, one chunk per further
// screen, every dependency's licence text copied into /licenses/, and the Brotli size of what
// the Home screen loads printed at the end. Nothing is loaded from outside the bundle.
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { brotliCompressSync, constants } from "node:zlib";

const licenceNames = ["LICENSE", "LICENSE.md", "LICENSE.txt", "LICENCE", "license", "license.md", "OFL.txt"];

function licenceText(packageName) {
  const folder = join("node_modules", packageName);
  const found = readdirSync(folder).find((entry) => licenceNames.includes(entry));
  if (found) return readFileSync(join(folder, found), "utf8");
  const manifest = JSON.parse(readFileSync(join(folder, "package.json"), "utf8"));
  throw new Error(`${packageName} (${manifest.license ?? "no licence field"}) ships no licence file`);
}

// The npm package a bundled module belongs to, from its path under node_modules.
function packageOf(id) {
  const at = id.lastIndexOf("/node_modules/");
  if (at < 0) return null;
  const parts = id.slice(at + "/node_modules/".length).split("/");
  return parts[0].startsWith("@") ? `${parts[0]}/${parts[1]}` : parts[0];
}

// Emits licenses/<package>.txt for every package that has code or files in the bundle (the
// runtime dependencies of package.json and what they pull in), and licenses/index.json.
function embeddedLicences() {
  return {
    name: "tamrel-embedded-licences",
    generateBundle(_options, bundle) {
      const manifest = JSON.parse(readFileSync("package.json", "utf8"));
      const names = new Set(Object.keys(manifest.dependencies ?? {}));
      for (const file of Object.values(bundle)) {
        const ids = file.type === "chunk" ? Object.keys(file.modules) : (file.originalFileNames ?? []);
        for (const id of ids) {
          // Vite's own helpers (module preloading) are bundled as virtual modules.
          if (id.startsWith("\0vite/")) names.add("vite");
          const name = packageOf(id.replace(/\\/g, "/"));
          if (name) names.add(name);
        }
      }
      const index = [];
      for (const name of [...names].sort()) {
        const fileName = `licenses/${name.replace(/^@/, "").replace(/\//g, "-")}.txt`;
        const version = JSON.parse(readFileSync(join("node_modules", name, "package.json"), "utf8")).version;
        this.emitFile({ type: "asset", fileName, source: licenceText(name) });
        index.push({ name, version, file: `/${fileName}` });
      }
      // The list the About screen shows.
      this.emitFile({ type: "asset", fileName: "licenses/index.json", source: JSON.stringify(index, null, 2) });
    },
  };
}

// Prints the Brotli size of the entry chunk, its static imports and the stylesheets they use.
function homeScreenSize() {
  return {
    name: "tamrel-home-screen-size",
    writeBundle(_options, bundle) {
      const entry = Object.values(bundle).find((file) => file.type === "chunk" && file.isEntry);
      if (!entry) return;
      const seen = new Set();
      const visit = (fileName) => {
        if (seen.has(fileName)) return;
        seen.add(fileName);
        const file = bundle[fileName];
        if (file && file.type === "chunk") {
          file.imports.forEach(visit);
          (file.viteMetadata?.importedCss ?? new Set()).forEach(visit);
        }
      };
      visit(entry.fileName);
      let bytes = 0;
      for (const fileName of seen) {
        const file = bundle[fileName];
        const source = file.type === "chunk" ? file.code : file.source;
        bytes += brotliCompressSync(Buffer.from(source), {
          params: { [constants.BROTLI_PARAM_QUALITY]: 11 },
        }).length;
      }
      console.log(`front end: what the Home screen loads is ${(bytes / 1024).toFixed(1)} KB with Brotli (${seen.size} files)`);
    },
  };
}

export default {
  base: "/",
  esbuild: { jsx: "automatic" },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    sourcemap: false,
    target: "es2022",
    rollupOptions: {
      // Client-component markers of React server rendering mean nothing in this bundle.
      onwarn(warning, warn) {
        if (warning.code === "MODULE_LEVEL_DIRECTIVE" && warning.message.includes('"use client"')) return;
        warn(warning);
      },
    },
  },
  plugins: [embeddedLicences(), homeScreenSize()],
  test: {
    include: ["src/**/*.test.ts"],
    environment: "node",
  },
};

