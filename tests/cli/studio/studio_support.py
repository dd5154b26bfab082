"""What the studio's tests share: starting `glyphwright studio` and stopping exactly that process,
raw HTTP requests whose every header the test chooses, PNG pictures read back as pixels, the
checks' tally and the source trees they write."""
import http.client
import json
import os
import re
import signal
import socket
import struct
import subprocess
import time
import zlib


class Checks:
    """Counts and prints each check's outcome: "PASS what" or "FAIL what detail"."""

    def __init__(self):
        self.passed = self.failed = 0

    def __call__(self, what, condition, detail=''):
        if condition:
            self.passed += 1
            print('PASS', what)
        else:
            self.failed += 1
            print('FAIL', what, detail)
        return condition


def write_tree(folder, sources):
    """Writes each source text (UTF-8) at its path below the folder."""
    for path, text in sources.items():
        os.makedirs(os.path.join(folder, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(folder, path), 'w', encoding='utf-8') as out:
            out.write(text)


class Studio:
    """One studio process, started in `folder` with `command` (a list: the program, or wine and
    the program) and the studio's arguments; its address is read from what it prints."""

    def __init__(self, command, folder, arguments, timeout=60):
        self.folder = folder
        self.out = open(os.path.join(folder, 'studio.out'), 'w+b')
        self.process = subprocess.Popen(command + ['studio', '--no-browser'] + arguments,
                                        cwd=folder, stdout=self.out, stderr=subprocess.STDOUT)
        deadline = time.time() + timeout
        self.url = None
        while time.time() < deadline and self.process.poll() is None:
            self.out.seek(0)
            found = re.search(rb'studio at (http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]+))',
                              self.out.read())
            if found:
                self.url = found.group(1).decode()
                self.port = int(found.group(2))
                self.token = found.group(3).decode()
                break
            time.sleep(0.1)
        if not self.url:
            self.stop()
            raise RuntimeError('the studio printed no address: ' + self.output())

    def output(self):
        self.out.seek(0)
        return self.out.read().decode('utf-8', 'replace')

    def request(self, method, path, body=None, headers=None, token=True, host=None):
        """(status, headers, body bytes) of one request on a fresh connection."""
        connection = http.client.HTTPConnection('127.0.0.1', self.port, timeout=120)
        chosen = {'Host': host or f'127.0.0.1:{self.port}'}
        if token:
            chosen['Authorization'] = 'Token ' + self.token
        chosen.update(headers or {})
        if isinstance(body, (dict, list)):
            body = json.dumps(body).encode()
        connection.putrequest(method, path, skip_host=True, skip_accept_encoding=True)
        for name, value in chosen.items():
            connection.putheader(name, value)
        if body is not None:
            connection.putheader('Content-Length', str(len(body)))
        connection.endheaders(body)
        response = connection.getresponse()
        answer = response.status, dict(response.getheaders()), response.read()
        connection.close()
        return answer

    def raw(self, data):
        """What the server answers to bytes sent as they are, up to its closing the connection."""
        with socket.create_connection(('127.0.0.1', self.port), timeout=60) as connection:
            try:
                connection.sendall(data)
            except OSError:
                pass  # the server may answer and close before it has read everything
            answer = b''
            try:
                while chunk := connection.recv(65536):
                    answer += chunk
            except OSError:
                pass
            return answer

    def json(self, method, path, body=None, headers=None):
        status, _, data = self.request(method, path, body, headers)
        return status, json.loads(data)

    def stop(self, how=signal.SIGINT, timeout=30):
        """Stops the process this object started, by its id; returns its exit status."""
        if self.process.poll() is None:
            self.process.send_signal(how)
            try:
                self.process.wait(timeout)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.out.close()
        return self.process.returncode


def read_png(data):
    """(width, height, rows) of an 8-bit grey, grey-alpha, RGB or RGBA PNG, rows of (r, g, b)."""
    assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
    at, chunks, header = 8, [], None
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        content = data[at + 8:at + 8 + length]
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', content)
        elif kind == b'IDAT':
            chunks.append(content)
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and interlace == 0, 'only 8-bit, non-interlaced pictures are read'
    channels = {0: 1, 2: 3, 4: 2, 6: 4}[colour]
    raw = zlib.decompress(b''.join(chunks))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        previous = line
        pixels = []
        for x in range(width):
            value = line[x * channels:(x + 1) * channels]
            pixels.append((value[0],) * 3 if channels < 3 else tuple(value[:3]))
        rows.append(pixels)
    return width, height, rows


def glyph_rows(c_text, code):
    """The rows ('X'/'_' per stored pixel) of the glyph of `code` (four hex digits) in a
    generated file's text."""
    found = re.search(r'acFontHZ\w*_' + code + r'\[\d+\] = \{[^\n]*\n(.*?)\};', c_text, re.S)
    if not found:
        return None
    return [line.replace(',', '') for line in found.group(1).split('\n') if line]
