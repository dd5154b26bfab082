#!/usr/bin/env python3
"""In headless Chromium: how long the page takes, after a pixel of a glyph is painted, to redraw
every string that holds the glyph (device canvas, enlarged canvas and its glyph map).
  studio_frame.py GLYPHWRIGHT FOLDER [REPEATS]   (FOLDER holds src/)"""
import os
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'cli', 'studio'))
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

import browser_test  # noqa: E402
from studio_support import Studio  # noqa: E402

MEASURE = '''
const grid = document.getElementById('pixel-grid');
const box = grid.getBoundingClientRect();
const at = {clientX: box.left + 30, clientY: box.top + 30, bubbles: true, pointerId: 1, buttons: 1};
const start = performance.now();
grid.dispatchEvent(new PointerEvent('pointerdown', at));
window.dispatchEvent(new PointerEvent('pointerup', at));
return performance.now() - start;'''


def main():
    glyphwright, folder = sys.argv[1], sys.argv[2]
    repeats = int(sys.argv[3]) if len(sys.argv) > 3 else 21
    studio = Studio([os.path.abspath(glyphwright)], folder,
                    ['--text-from', 'src', '--face', 'WenQuanYi Zen Hei', '--size', '12'])
    with tempfile.TemporaryDirectory() as profile:
        driver = browser_test.start_browser(profile)
        try:
            driver.get(studio.url)
            WebDriverWait(driver, 60).until(lambda d: d.find_element(By.TAG_NAME, 'body').get_attribute('data-ready'))
            # The glyph the most strings hold.
            code, holders = driver.execute_script('''
                const counts = new Map();
                for (const hit of document.querySelectorAll('.enlarged .hit'))
                  counts.set(hit.dataset.code, (counts.get(hit.dataset.code) || 0) + 1);
                return [...counts].sort((a, b) => b[1] - a[1])[0];''')
            driver.find_element(By.CSS_SELECTOR, f'#glyph-grid .tile[data-code="{code}"]').click()
            times = sorted(driver.execute_script(MEASURE) for _ in range(repeats))
            strings = len(driver.find_elements(By.CSS_SELECTOR, '.string'))
            print(f'a pixel edit of {code}, held {holders} times in {strings} strings: the page redrew '
                  f'them in {statistics.median(times):.1f} ms (median of {repeats}; slowest '
                  f'{times[-1]:.1f} ms); a frame at 60 Hz is 16.7 ms')
        finally:
            driver.quit()
            studio.stop()


if __name__ == '__main__':
    main()
