import { describe, expect, it } from 'vitest';
import { pictureTarget } from './pictureTarget';

describe('the picture addresses a case view draws', () => {
  it.each([
    ['data:image/png;base64,iVBORw0KGgo=', true],
    ['data:image/jpeg;base64,/9j/4AAQ', true],
    ['data:image/webp;base64,UklGRg==', true],
    ['DATA:IMAGE/PNG;base64,iVBORw0KGgo=', true],
    ['https://cdn.velmora.net/shot.png', true],
    ['http://127.0.0.1:8787/api/v1/picture', true],
    ['http://localhost/picture.png', true],
    ['http://[::1]:8787/picture.png', true],
    ['http://cdn.velmora.net/shot.png', false],
    ['http://127.0.0.1.evil.net/shot.png', false],
    ['javascript:alert(1)', false],
    [' javascript:alert(1)', false],
    ['JavaScript:alert(1)', false],
    ['data:text/html;base64,PHNjcmlwdD4=', false],
    ['data:image/svg+xml;base64,PHN2Zz4=', false],
    ['data:image/pngx;base64,AAAA', false],
    ['vbscript:msgbox(1)', false],
    ['/api/v1/picture.png', false],
    ['picture.png', false],
    ['', false],
    [undefined, false],
  ])('%s: drawn %s', (address, drawn) => {
    expect(pictureTarget(address)).toBe(drawn ? address : undefined);
  });
});
