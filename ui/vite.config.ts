import { defineConfig } from 'vitest/config';
import preact from '@preact/preset-vite';
import { resolve } from 'node:path';
import { projectVersion } from './projectVersion.ts';
import { classicJsx, compactCustomProperties, compactIcons, plainDynamicImports } from './bundlePlugins.ts';

// The shell embeds whatever lands in the output folder, so every file must
// be a real asset: nothing inlined as a data URL, nothing fetched at build.
// What the shell stores is one Brotli stream of every file, so the build
// aims at a small stream: one stylesheet for the whole page (each module's
// rules keep to its own prefixes, and none waits for its sheet), no preload
// helper (both engines load modules themselves, from the same machine),
// terser with a few passes, which leaves less than Vite's own minifier, and
// the steps of bundlePlugins.ts (JSX as `h` calls, the same in the tests).
export default defineConfig({
  plugins: [preact(), classicJsx(), compactIcons(), compactCustomProperties(), plainDynamicImports()],
  define: { __TESSARON_VERSION__: JSON.stringify(process.env.TESSARON_VERSION || projectVersion()) },
  base: '/',
  build: {
    outDir: process.env.TESSARON_DIST_DIR ?? resolve(import.meta.dirname, '../dist'),
    emptyOutDir: true,
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    modulePreload: false,
    minify: 'terser',
    terserOptions: { module: true, compress: { passes: 3, pure_getters: true } },
    target: 'es2022',
    reportCompressedSize: false,
  },
  test: {
    environment: 'happy-dom',
    include: ['core/**/*.test.{ts,tsx}', 'modules/**/*.test.{ts,tsx}', 'bundlePlugins.test.ts'],
    setupFiles: ['./test/setup.ts'],
    alias: { 'lucide-preact': resolve(import.meta.dirname, 'test/lucideStub.tsx') },
  },
});
