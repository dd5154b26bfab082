#!/usr/bin/env python3
"""The studio's server without a browser, as trusted local tools are checked: the token, the Host
and Origin headers, no paths, bounded and well-formed bodies, versioned saves, the export equal to
the command line's, and Ctrl-C (SIGINT) during saves leaving the edits file whole.

  python3 server_test.py --glyphwright build/bin/glyphwright
  python3 server_test.py --glyphwright glyphwright.exe --wine /usr/lib/wine/wine64
Under Wine the signal part is left out. Last line: "N passed, N failed"."""
import argparse
import json
import os
import random
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from studio_support import Checks, Studio, write_tree, glyph_rows  # noqa: E402

SOURCES = {'src/menu.c': 'const char *a = "温度设置";\nconst char *b = "确定 OK";\n'}

check = Checks()


def arguments(font):
    return ['--text-from', 'src', '--font', font, '--size', '12', '--hinting', 'font']


def who_may_ask(studio):
    port = studio.port
    status = lambda *a, **k: studio.request(*a, **k)[0]
    check('no token: 403', status('GET', '/api/settings', token=False) == 403)
    check('a wrong token: 403', status('GET', '/api/settings', token=False,
                                       headers={'Authorization': 'Token ' + '0' * 64}) == 403)
    check('the token as ?token=: 200',
          status('GET', '/api/settings?token=' + studio.token, token=False) == 200)
    check('the token as an Authorization: Token header: 200', status('GET', '/api/settings') == 200)
    code, headers, _ = studio.request('GET', '/?token=' + studio.token, token=False)
    cookie = headers.get('Set-Cookie', '')
    check('the first load sets an HttpOnly, SameSite=Strict cookie and leaves the address',
          code == 303 and 'HttpOnly' in cookie and 'SameSite=Strict' in cookie, (code, cookie))
    token_cookie = cookie.split(';')[0]
    check('the cookie alone opens the page and the API',
          status('GET', '/', token=False, headers={'Cookie': token_cookie}) == 200 and
          status('GET', '/js/api.js', token=False, headers={'Cookie': token_cookie}) == 200)
    for host in ['evil.example', f'evil.example:{port}', f'127.0.0.1:{port + 1}', '127.0.0.1']:
        check(f'a foreign Host ({host}) is refused', status('GET', '/api/settings', host=host) == 403)
    check('localhost:PORT is this host too',
          status('GET', '/api/settings', host=f'localhost:{port}') == 200)
    for origin in ['http://evil.example', f'http://127.0.0.1:{port + 1}', 'null']:
        check(f'a change from another Origin ({origin}) is refused',
              status('PUT', '/api/settings', {'ascii': True}, headers={'Origin': origin}) == 403)
    check('a change from the page\'s own Origin is taken',
          status('PUT', '/api/settings', {'ascii': False},
                 headers={'Origin': f'http://127.0.0.1:{port}'}) == 200)
    code, headers, _ = studio.request('GET', '/api/glyphs', headers={'Origin': 'http://evil.example'})
    check('no CORS header, whoever asks',
          not any(name.lower().startswith('access-control') for name in headers), headers)


def what_may_be_asked(studio):
    status = lambda *a, **k: studio.request(*a, **k)[0]
    for path in ['/../../etc/passwd', '/js/../index.html', '/%2e%2e/%2e%2e/etc/passwd',
                 '/api/glyphs/..%2F..%2Fx', '//etc/passwd', '/C:/Windows/win.ini',
                 '/js\\..\\index.html']:
        check(f'a path in the request ({path}) is refused', status('GET', path) == 403)
    for body in [{'stack': [{'face': '../../etc/passwd'}]}, {'stack': [{'face': '/usr/share/fonts/x.ttf'}]},
                 {'stack': [{'face': 'C:\\Windows\\Fonts\\simsun.ttc'}]}, {'name': '../x'}]:
        check(f'a path in the body ({json.dumps(body)}) is refused',
              status('PUT', '/api/settings', body) == 403)
    check('a font file not given on the command line is refused',
          status('PUT', '/api/settings', {'stack': [{'file': 7}]}) == 400)
    code, _, data = studio.request('PUT', '/api/settings', b'{"size": ')
    check('malformed JSON: 400 with the reason',
          code == 400 and b'malformed JSON' in data, (code, data))
    code, _, data = studio.request('PUT', '/api/glyphs/b6c8', b'{"width": 12, "rows": [1, 2]}',
                                   headers={'If-Match': '"none"'})
    check('a glyph that is no glyph: 400 with the reason', code == 400 and b'rows' in data, data)
    # Refused from its declared length, before the body is read.
    answer = studio.raw(f'PUT /api/glyphs/b6c8 HTTP/1.1\r\nHost: 127.0.0.1:{studio.port}\r\n'
                        f'Authorization: Token {studio.token}\r\nIf-Match: "none"\r\n'
                        f'Content-Length: {2 << 20}\r\n\r\n'.encode() + b'x' * 65536)
    check('a body over the limit: 413', answer.startswith(b'HTTP/1.1 413'), answer[:60])
    check('the server answers after it', status('GET', '/api/settings') == 200)
    check('a code that is no code: 400', status('GET', '/api/glyphs/zz/modes') in (400, 404))


def edit_and_export(studio, command, folder):
    glyphs = studio.json('GET', '/api/glyphs')[1]
    version = glyphs['version']
    glyph = next(g for g in glyphs['glyphs'] if g['code'] == 'b6c8')
    rows = ['X' * glyph['width']] + glyph['rows'][1:]
    code, _, _ = studio.request('PUT', '/api/glyphs/b6c8', {'width': glyph['width'], 'rows': rows})
    check('a save without the edits file\'s version: 428', code == 428, code)
    code, answer = studio.json('PUT', '/api/glyphs/b6c8', {'width': glyph['width'], 'rows': rows},
                               headers={'If-Match': f'"{version}"'})
    check('a save with the version read: 200 and a new version',
          code == 200 and answer.get('version') not in (None, version), answer)
    version = answer['version']
    code, answer = studio.json('PUT', '/api/glyphs/b6c8',
                               {'width': glyph['width'], 'advance': glyph['width'] + 3, 'rows': rows},
                               headers={'If-Match': f'"{version}"'})
    saved = next(g for g in studio.json('GET', '/api/glyphs')[1]['glyphs'] if g['code'] == 'b6c8')
    check('an advance apart from the width is saved and drawn with',
          code == 200 and saved['advance'] == glyph['width'] + 3 and saved['width'] == glyph['width'],
          (code, answer, saved['advance']))
    version = answer.get('version', version)
    edits = os.path.join(folder, 'WenQuanYi_Zen_Hei_12_edits.c')
    with open(edits, 'rb') as saved:
        saved_bytes = saved.read()
    check('the edits file holds the glyph', glyph_rows(saved_bytes.decode('utf-8'), 'b6c8')[0]
          .startswith('X' * glyph['width']))
    code, answer = studio.json('PUT', '/api/glyphs/b6c8', {'width': glyph['width'], 'rows': glyph['rows']},
                               headers={'If-Match': f'"{glyphs["version"]}"'})
    with open(edits, 'rb') as saved:
        kept = saved.read() == saved_bytes
    check('a stale save (another tab\'s version) is refused with 409 and changes nothing',
          code == 409 and 'changed' in answer.get('error', '') and kept, answer)
    code, answer = studio.json('POST', '/api/export')
    check('the export writes the file and says so', code == 200 and answer['status'] == 0 and
          answer['summary'][0].startswith('wrote'), answer)
    settings = studio.json('GET', '/api/settings')[1]
    out = os.path.join(folder, 'command-out')
    subprocess.run(command + settings['arguments'] + ['--output-dir', out, '--quiet'], cwd=folder,
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(os.path.join(folder, 'WenQuanYi_Zen_Hei_12.c'), 'rb') as a, \
            open(os.path.join(out, 'WenQuanYi_Zen_Hei_12.c'), 'rb') as b:
        check("the command line the page shows gives the studio's export byte for byte",
              a.read() == b.read(), settings['arguments'])


def other_charsets(command, folder, font):
    """Big5 strings and UTF-8 strings for a Unicode font: the glyphs carry their own characters
    and codes, an edit is saved in the export's code space and the command line gives the same
    file."""
    for charset, encoding, code in (('big5', 'big5', 'abd7'), ('unicode', 'utf-8', '5ea6')):
        tree = os.path.join(folder, charset)
        os.makedirs(os.path.join(tree, 'tw'), exist_ok=True)
        with open(os.path.join(tree, 'tw', 'menu.c'), 'wb') as out:
            out.write('const char *t[] = {"溫度設定", "確定"};\n'.encode(encoding))
        os.symlink(os.path.join(folder, font), os.path.join(tree, font))
        studio = Studio(command, tree, ['--text-from', 'tw', '--font', font, '--size', '12',
                                        '--hinting', 'font', '--charset', charset, '--name', 'Tw'])
        try:
            glyphs = studio.json('GET', '/api/glyphs')[1]
            glyph = next((g for g in glyphs['glyphs'] if g['code'] == code), None)
            check(f'{charset}: 度 is the glyph {code}', glyph is not None and glyph['char'] == '度',
                  [(g['code'], g['char']) for g in glyphs['glyphs']])
            strings = studio.json('GET', '/api/strings')[1]['strings']
            check(f'{charset}: the strings read in the charset, nothing marked',
                  [s['text'] for s in strings] == ['溫度設定', '確定'] and
                  not any(s['marks'] for s in strings), strings)
            rows = ['X' * glyph['width']] + glyph['rows'][1:]
            code_put, answer = studio.json('PUT', f'/api/glyphs/{code}',
                                           {'width': glyph['width'], 'rows': rows},
                                           headers={'If-Match': f'"{glyphs["version"]}"'})
            exported = studio.json('POST', '/api/export')[1]
            settings = studio.json('GET', '/api/settings')[1]
        finally:
            studio.stop()
        out = os.path.join(tree, 'command-out')
        subprocess.run(command + settings['arguments'] + ['--output-dir', out, '--quiet'],
                       cwd=tree, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(os.path.join(tree, 'Tw_12.c'), 'rb') as a, \
                open(os.path.join(out, 'Tw_12.c'), 'rb') as b:
            studio_file, command_file = a.read(), b.read()
        check(f'{charset}: the edit is saved and exported, and the command line gives the same file',
              code_put == 200 and exported.get('status') == 0 and studio_file == command_file and
              glyph_rows(studio_file.decode('utf-8', 'replace'), code)[0].startswith(rows[0]),
              (code_put, answer, settings['arguments']))


def stop_during_saves(command, folder, font):
    """SIGINT while saves follow one another: the edits file is always one of the saved ones,
    whole, and no temporary file is left beside it."""
    whole = True
    for attempt in range(6):
        studio = Studio(command, folder, arguments(font))
        glyphs = studio.json('GET', '/api/glyphs')[1]
        glyph = next(g for g in glyphs['glyphs'] if g['code'] == 'b6c8')
        shapes = [['X' * glyph['width']] * len(glyph['rows']), ['_' * glyph['width']] * len(glyph['rows'])]
        stop = threading.Event()

        def save_loop():
            version, turn = glyphs['version'], 0
            while not stop.is_set():
                try:
                    code, answer = studio.json('PUT', '/api/glyphs/b6c8',
                                               {'width': glyph['width'], 'rows': shapes[turn % 2]},
                                               headers={'If-Match': f'"{version}"'})
                except OSError:
                    return
                if code == 200:
                    version, turn = answer['version'], turn + 1
        saver = threading.Thread(target=save_loop)
        saver.start()
        time.sleep(0.3 + random.random() * 0.7)
        studio.process.send_signal(signal.SIGINT)
        studio.process.wait(30)
        stop.set()
        saver.join()
        studio.stop()
        with open(os.path.join(folder, 'WenQuanYi_Zen_Hei_12_edits.c'), encoding='utf-8') as edits:
            rows = glyph_rows(edits.read(), 'b6c8')
        stored = [(row + '_' * 8)[:len(rows[0])] for row in shapes[0]], \
                 [(row + '_' * 8)[:len(rows[0])] for row in shapes[1]]
        left = [name for name in os.listdir(folder) if re.search(r'edits\.c.', name)]
        if rows not in stored or left:
            whole = False
            print('  attempt', attempt, rows[:2], left)
    check('Ctrl-C during saves leaves the edits file whole (one of the saved versions) and no '
          'temporary file', whole)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--glyphwright', required=True)
    parser.add_argument('--wine', help='run the Windows program under this wine')
    given = parser.parse_args()
    program = os.path.abspath(given.glyphwright)
    command = [given.wine, program] if given.wine else [program]
    font = subprocess.run(['fc-match', '-f', '%{file}', 'WenQuanYi Zen Hei'], capture_output=True,
                          text=True, check=True).stdout
    with tempfile.TemporaryDirectory(prefix='gw-studio-server-') as folder:
        write_tree(folder, SOURCES)
        font_link = os.path.join(folder, 'wqy-zenhei.ttc')
        os.symlink(font, font_link)
        studio = Studio(command, folder, arguments('wqy-zenhei.ttc'), timeout=180)
        try:
            check('the studio listens on 127.0.0.1 and prints its address with the token',
                  re.match(r'http://127\.0\.0\.1:\d+/\?token=[0-9a-f]{64}$', studio.url) is not None)
            who_may_ask(studio)
            what_may_be_asked(studio)
            edit_and_export(studio, command, folder)
        finally:
            output = studio.output()
            status = studio.stop()
        other_charsets(command, folder, 'wqy-zenhei.ttc')
        if not given.wine:
            check('SIGINT stops the studio with status 0', status == 0, output)
            stop_during_saves(command, folder, 'wqy-zenhei.ttc')
    print(f'{check.passed} passed, {check.failed} failed')
    return 1 if check.failed else 0


if __name__ == '__main__':
    sys.exit(main())
