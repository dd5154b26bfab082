#!/usr/bin/env python3
"""The studio in a real browser (Debian's Chromium, headless, driven by chromedriver): a small
firmware's strings with their file:line and marks, a string drawn exactly as --preview-text draws
it, three glyphs fixed by clicking and saved into the edits file, the export equal to the command
line's, the fixes kept when the firmware gains a string, and no error in the browser's console.

  python3 browser_test.py --glyphwright build/bin/glyphwright
Last line: "N passed, N failed"."""
import argparse
import os
import shlex
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from studio_support import Checks, Studio, write_tree, glyph_rows, read_png  # noqa: E402

FONT = ['--face', '宋体', '--size', '12']
SOURCES = {
    'src/menu.c': '/* 菜单 */\nconst char *a = "温度设置";\nconst char *b = "确定";\n',
    'src/status.c': '#include "menu.h"\nvoid s(void) {\n  show("门已打开! 25℃");\n  show("熔炉 镕");\n}\n',
    'src/ui/dialog.json': '{"title": "报警记录",\n "ok": "返回"}\n',
}
CELL_PIXELS = 20  # the editor's screen pixels per glyph pixel

check = Checks()


def start_browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    for flag in ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                 '--disable-background-networking', '--disable-component-update', '--disable-sync',
                 '--force-device-scale-factor=1', '--window-size=1500,1100',
                 f'--user-data-dir={profile}']:
        options.add_argument(flag)
    options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
    return webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)


def row_of(driver, place):
    for row in driver.find_elements(By.CSS_SELECTOR, '.string'):
        if row.find_element(By.CSS_SELECTOR, '.place').text == place:
            return row
    return None


def canvas_pixels(element):
    width, height, rows = read_png(element.screenshot_as_png)
    return width, height, rows


def preview_pixels(glyphwright, folder, text, extra):
    out = os.path.join(folder, 'preview-out')
    subprocess.run(glyphwright + extra + ['--text-from', 'src', '--output-dir', out,
                   '--preview', os.path.join(out, 'p.png'), '--preview-text', text,
                   '--preview-scale', '1', '--quiet'], cwd=folder, check=True)
    with open(os.path.join(out, 'p.png'), 'rb') as picture:
        return read_png(picture.read())


def same_picture(page, preview):
    """The page's canvas in ink, paper and box grey equals the preview's greys pixel for pixel."""
    if page[:2] != preview[:2]:
        return False, f'sizes {page[:2]} and {preview[:2]}'
    for y, (a, b) in enumerate(zip(page[2], preview[2])):
        if a != b:
            x = next(i for i in range(len(a)) if a[i] != b[i])
            return False, f'first difference at ({x}, {y}): {a[x]} against {b[x]}'
    return True, ''


def click_pixel(driver, grid, x, y):
    # Where the grid lies now, in the viewport: the page may have moved since the last click.
    box = driver.execute_script('const g = arguments[0]; g.scrollIntoView({block: "nearest"}); '
                                'const b = g.getBoundingClientRect(); return [b.left, b.top];', grid)
    actions = ActionBuilder(driver)
    actions.pointer_action.move_to_location(int(box[0]) + x * CELL_PIXELS + CELL_PIXELS // 2,
                                            int(box[1]) + y * CELL_PIXELS + CELL_PIXELS // 2)
    actions.pointer_action.click()
    actions.perform()


def wait_saved(driver, previous):
    try:
        WebDriverWait(driver, 30).until(
            lambda d: d.find_element(By.TAG_NAME, 'body').get_attribute('data-saved') not in (None, previous)
            and d.find_element(By.TAG_NAME, 'body').get_attribute('data-unsaved') == '0'
            and d.find_element(By.ID, 'save-state').text.startswith('saved'))
    except Exception:
        raise RuntimeError('no save: "' + driver.find_element(By.ID, 'save-state').text + '", "' +
                           driver.find_element(By.ID, 'problem').text + '"')
    return driver.find_element(By.TAG_NAME, 'body').get_attribute('data-saved')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--glyphwright', required=True)
    glyphwright = [os.path.abspath(parser.parse_args().glyphwright)]
    with tempfile.TemporaryDirectory(prefix='gw-studio-browser-') as folder:
        write_tree(folder, SOURCES)
        studio = Studio(glyphwright, folder, ['--text-from', 'src'] + FONT)
        driver = None
        try:
            driver = start_browser(os.path.join(folder, 'profile'))
            scenario(driver, studio, glyphwright, folder)
        finally:
            if driver:
                driver.quit()
            output = studio.output()
            status = studio.stop()
            check('Ctrl-C (SIGINT) stops the studio with status 0', status == 0, output)
    print(f'{check.passed} passed, {check.failed} failed')
    return 1 if check.failed else 0


def scenario(driver, studio, glyphwright, folder):
    driver.get(studio.url)
    WebDriverWait(driver, 60).until(lambda d: d.find_element(By.TAG_NAME, 'body').get_attribute('data-ready'))
    check('the token moved from the address into a cookie', 'token' not in driver.current_url,
          driver.current_url)

    places = [element.text for element in driver.find_elements(By.CSS_SELECTOR, '.string .place')]
    expected = ['src/menu.c:2', 'src/menu.c:3', 'src/status.c:3', 'src/status.c:4',
                'src/ui/dialog.json:1', 'src/ui/dialog.json:2']
    check("every string of the sources with its file:line", places == expected, places)
    marked = row_of(driver, 'src/status.c:4')
    marks = marked.find_element(By.CSS_SELECTOR, '.marks').text if marked else ''
    check('the string with 镕 is marked, and says GB2312 lacks it',
          '镕' in marks and 'GB2312' in marks, marks)

    row = row_of(driver, 'src/menu.c:2')
    ok, why = same_picture(canvas_pixels(row.find_element(By.CSS_SELECTOR, 'canvas.device')),
                           preview_pixels(glyphwright, folder, '温度设置', FONT))
    check("the page draws 温度设置 as --preview-text does, pixel for pixel", ok, why)

    # Three glyphs fixed by clicking: 度 in the string, 定 and 报 in the grid.
    glyphs = studio.json('GET', '/api/glyphs')[1]
    before = {glyph['code']: glyph['rows'] for glyph in glyphs['glyphs']}
    version = None
    changes = 0
    picks = [('b6c8', lambda: row.find_element(By.CSS_SELECTOR, '.hit[data-code="b6c8"]')),
             ('b6a8', lambda: driver.find_element(By.CSS_SELECTOR, '#glyph-grid .tile[data-code="b6a8"]')),
             ('b1a8', lambda: driver.find_element(By.CSS_SELECTOR, '#glyph-grid .tile[data-code="b1a8"]'))]
    for code, element in picks:
        element().click()
        WebDriverWait(driver, 10).until(
            lambda d: d.find_element(By.ID, 'editor-title').get_attribute('data-code') == code)
        grid = driver.find_element(By.ID, 'pixel-grid')
        for x in range(3):
            click_pixel(driver, grid, x, 0)
        changes += 3
        # The page takes the clicks in its own time: every one must have reached the model.
        WebDriverWait(driver, 10).until(
            lambda d: d.find_element(By.TAG_NAME, 'body').get_attribute('data-changes') == str(changes))
        version = wait_saved(driver, version)
    # 度 moves the pen two columns further: the glyphs after it move.
    driver.find_element(By.CSS_SELECTOR, '#glyph-grid .tile[data-code="b6c8"]').click()
    WebDriverWait(driver, 10).until(
        lambda d: d.find_element(By.ID, 'editor-title').get_attribute('data-code') == 'b6c8')
    advance = driver.find_element(By.ID, 'advance')
    driver.execute_script('arguments[0].value = Number(arguments[0].value) + 2; '
                          'arguments[0].dispatchEvent(new Event("change"));', advance)
    changes += 1
    WebDriverWait(driver, 10).until(
        lambda d: d.find_element(By.TAG_NAME, 'body').get_attribute('data-changes') == str(changes))
    version = wait_saved(driver, version)
    with open(os.path.join(folder, 'SimSun_12_edits.c'), encoding='utf-8') as edits:
        edits_text = edits.read()
    flipped = True
    for code, _ in picks:
        rows = glyph_rows(edits_text, code)
        want = ''.join('X' if c == '_' else '_' for c in before[code][0][:3])
        flipped = flipped and rows is not None and rows[0][:3] == want and rows[1:] == [
            (r + '_' * 8)[:len(rows[1])] for r in before[code][1:]]
    check('the edits file on disk holds the three glyphs with the pixels set', flipped,
          [(code, before[code][:2], glyph_rows(edits_text, code)[:2]) for code, _ in picks])

    row = row_of(driver, 'src/menu.c:2')
    ok, why = same_picture(canvas_pixels(row.find_element(By.CSS_SELECTOR, 'canvas.device')),
                           preview_pixels(glyphwright, folder, '温度设置',
                                          ['--font', 'SimSun_12_edits.c'] + FONT))
    check('the string that holds 度 redrew with the edit, as the command draws it with the edits file',
          ok, why)

    driver.find_element(By.ID, 'export-button').click()
    WebDriverWait(driver, 60).until(
        lambda d: d.find_element(By.ID, 'export-summary').get_attribute('data-status') is not None)
    summary = driver.find_element(By.ID, 'export-summary').text
    check('the export says which file it wrote and its flash cost',
          driver.find_element(By.ID, 'export-summary').get_attribute('data-status') == '0'
          and 'wrote' in summary and 'flash on a 32-bit target' in summary, summary)
    with open(os.path.join(folder, 'SimSun_12.c'), 'rb') as exported:
        studio_bytes = exported.read()
    command = shlex.split(driver.find_element(By.ID, 'command-line').get_attribute('value'))
    check('the page shows the command line with the edits file first',
          command[:3] == ['glyphwright', '--font', 'SimSun_12_edits.c'], command)
    cmake = driver.find_element(By.ID, 'cmake-call').get_attribute('value')
    check('and the glyphwright_add_font() call', cmake.startswith('glyphwright_add_font(') and
          'FONT SimSun_12_edits.c' in cmake, cmake)
    out = os.path.join(folder, 'command-out')
    subprocess.run(glyphwright + command[1:] + ['--output-dir', out, '--quiet'], cwd=folder, check=True)
    with open(os.path.join(out, 'SimSun_12.c'), 'rb') as exported:
        check("the command line gives the studio's export byte for byte", exported.read() == studio_bytes)

    # The firmware gains a string; the build's command line keeps the fixes.
    with open(os.path.join(folder, 'src', 'new.c'), 'w', encoding='utf-8') as source:
        source.write('const char *n = "新功能";\n')
    subprocess.run(glyphwright + command[1:] + ['--output-dir', out, '--quiet'], cwd=folder, check=True)
    with open(os.path.join(out, 'SimSun_12.c'), encoding='gbk', errors='replace') as grown:
        grown_text = grown.read()
    kept = all(glyph_rows(grown_text, code) == glyph_rows(edits_text, code) for code, _ in picks)
    check('with a new string the command line keeps the three fixes and draws the new characters',
          kept and glyph_rows(grown_text, 'd0c2') is not None)

    # A pixel edit redraws the strings that hold the glyph within one frame (figure).
    took = driver.execute_script('''
        const grid = document.getElementById('pixel-grid');
        const box = grid.getBoundingClientRect();
        const at = {clientX: box.left + 30, clientY: box.top + 30, bubbles: true, pointerId: 1};
        const start = performance.now();
        grid.dispatchEvent(new PointerEvent('pointerdown', at));
        window.dispatchEvent(new PointerEvent('pointerup', at));
        return performance.now() - start;''')
    print(f'    figure: a pixel edit redrew the strings holding the glyph in {took:.2f} ms (a frame is 16.7 ms)')
    wait_saved(driver, version)

    errors = [entry for entry in driver.get_log('browser') if entry['level'] == 'SEVERE']
    check('no error in the browser console', not errors, errors)


if __name__ == '__main__':
    sys.exit(main())
