import { defineConfig } from 'vitest/config';
import preact from '@preact/preset-vite';
import { resolve } from 'node:path';
import { projectVersion } from './projectVersion.ts';

// The shell embeds whatever lands in the output folder, so every file must
// be a real asset: nothing inlined as a data URL, nothing fetched at build.
export default defineConfig({
  plugins: [preact()],
  define: { __TESSARON_VERSION__: JSON.stringify(process.env.TESSARON_VERSION || projectVersion()) },
  base: '/',
  build: {
    outDir: process.env.TESSARON_DIST_DIR ?? resolve(import.meta.dirname, '../dist'),
    emptyOutDir: true,
    assetsInlineLimit: 0,
    target: 'es2022',
    reportCompressedSize: false,
  },
  test: {
    environment: 'happy-dom',
    include: ['core/**/*.test.{ts,tsx}', 'modules/**/*.test.{ts,tsx}'],
    setupFiles: ['./test/setup.ts'],
    alias: { 'lucide-preact': resolve(import.meta.dirname, 'test/lucideStub.tsx') },
  },
});
