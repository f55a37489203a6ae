// selenium-webdriver, loaded from the page's node_modules: e2e/ has none of its own.
import { createRequire } from 'node:module';

const require = createRequire(new URL('../../ui/package.json', import.meta.url));

export const webdriver = require('selenium-webdriver');
export const chrome = require('selenium-webdriver/chrome');
export const { Builder, By, Key, until } = webdriver;
