#!/usr/bin/env python3
"""Cases of scripts/transcode_literals.py that a plain search-and-replace gets wrong."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from transcode_literals import mirror, transcode  # noqa: E402

ZHONG = r'\326\320'  # 中
WEN = r'\316\304'    # 文


class TranscodeTest(unittest.TestCase):
    def test_cases(self):
        cases = [
            ('plain', 'f("中文");', 'f("%s%s");' % (ZHONG, WEN)),
            # Escapes already there stay; octal escapes end after three digits, so a following
            # digit or hex letter stays a character of its own.
            ('escapes', r'"\x41中\"1中a\\中"',
             r'"\x41%s\"1%sa\\%s"' % (ZHONG, ZHONG, ZHONG)),
            ('adjacent', '"中" "文"\n"a""中"', '"%s" "%s"\n"a""%s"' % (ZHONG, WEN, ZHONG)),
            ('line comment with quotes', 'x = 1;  // say "中" or \'文\'\ny = "中";',
             'x = 1;  // say "中" or \'文\'\ny = "%s";' % ZHONG),
            ('continued line comment', '// a "b \\\n"中" still comment\n"中"',
             '// a "b \\\n"中" still comment\n"%s"' % ZHONG),
            ('block comment', '/* "中" \'文\' */ "中"', '/* "中" \'文\' */ "%s"' % ZHONG),
            ('character literals', "c = '中'; q = '\\''; s = \"中\";",
             "c = '%s'; q = '\\''; s = \"%s\";" % (ZHONG, ZHONG)),
            ('quote characters inside', "{'\"', \"中\"}, {'\\'', \"文'\"}",
             "{'\"', \"%s\"}, {'\\'', \"%s'\"}" % (ZHONG, WEN)),
            ('digit separators', "n = 1'000'000; s = \"中\";", "n = 1'000'000; s = \"%s\";" % ZHONG),
            ('prefixed literals', 'u8"中" L"中" u"中" U"中" L\'中\' u8\'a\'',
             'u8"中" L"中" u"中" U"中" L\'中\' u8\'a\''),
            ('raw strings', 'R"(中")" "中" u8R"x(中)")x" LR"(中)"',
             'R"(中")" "%s" u8R"x(中)")x" LR"(中)"' % ZHONG),
            ('identifier ending in a prefix', 'FOOL"中" MY_u8"中"',
             'FOOL"%s" MY_u8"%s"' % (ZHONG, ZHONG)),
            ('outside literals', 'int 中 = 1; /*中*/', 'int 中 = 1; /*中*/'),
            # 嘰 is 0x87 0x5C in GB18030: the trail byte is a backslash and must not escape the quote.
            ('trail byte 0x5C', '"嘰"', r'"\207\134"'),
            ('universal character names', r'"\u4e2d\U00006587\\u4e2d" u"\u4e2d"',
             r'"%s%s\\u4e2d" u"\u4e2d"' % (ZHONG, WEN)),
            ('four-byte character', '"€😀"', r'"\242\343\224\071\374\066"'),
            ('unterminated at line end', '#error don\'t "中\nx = "中";', '#error don\'t "中\nx = "%s";' % ZHONG),
        ]
        for name, source, expected in cases:
            with self.subTest(name):
                self.assertEqual(transcode(source), expected)

    def test_mirror_rewrites_only_changed_files(self):
        with tempfile.TemporaryDirectory() as d:
            src, dst = os.path.join(d, 'src'), os.path.join(d, 'dst')
            os.makedirs(os.path.join(src, 'build'))
            os.makedirs(os.path.join(src, 'lib'))
            files = {'lib/a.cpp': 'auto s = "中";\n', 'lib/b.h': '// 中\n', 'data.ini': '"中"\n',
                     'build/x.cpp': 'x'}
            for rel, text in files.items():
                with open(os.path.join(src, rel), 'w', encoding='utf-8') as f:
                    f.write(text)
            self.assertEqual(mirror(src, dst), (3, 0))
            with open(os.path.join(dst, 'lib/a.cpp'), encoding='utf-8') as f:
                self.assertEqual(f.read(), 'auto s = "%s";\n' % ZHONG)
            with open(os.path.join(dst, 'data.ini'), encoding='utf-8') as f:
                self.assertEqual(f.read(), '"中"\n')  # not a source: copied as it is
            self.assertFalse(os.path.exists(os.path.join(dst, 'build')))

            self.assertEqual(mirror(src, dst), (0, 0))
            # Touched but equal: the copy keeps its time, so the build does not compile it again.
            before = os.stat(os.path.join(dst, 'lib/a.cpp')).st_mtime_ns
            os.utime(os.path.join(src, 'lib/a.cpp'), ns=(1, 1))
            self.assertEqual(mirror(src, dst), (0, 0))
            self.assertEqual(os.stat(os.path.join(dst, 'lib/a.cpp')).st_mtime_ns, before)

            with open(os.path.join(src, 'lib/b.h'), 'w', encoding='utf-8') as f:
                f.write('#define T "文"\n')
            os.remove(os.path.join(src, 'data.ini'))
            self.assertEqual(mirror(src, dst), (1, 1))
            with open(os.path.join(dst, 'lib/b.h'), encoding='utf-8') as f:
                self.assertEqual(f.read(), '#define T "%s"\n' % WEN)
            self.assertFalse(os.path.exists(os.path.join(dst, 'data.ini')))


if __name__ == '__main__':
    unittest.main()
