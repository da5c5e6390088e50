#!/usr/bin/env python3
# Compiles one translation source into its .qm with lrelease, and fails on a
# malformed catalogue instead of dropping its texts: a context with other
# than one name, a message with other than one source or translation (what
# a merge gone wrong leaves, and lrelease takes silently), an XML error, or
# any warning lrelease writes (duplicate messages, ...).
#
#   release-ts.py LRELEASE SOURCE.ts OUTPUT.qm
import subprocess
import sys
import xml.etree.ElementTree as ElementTree


def faults(path):
    found = []
    try:
        root = ElementTree.parse(path).getroot()
    except ElementTree.ParseError as error:
        return ['not well-formed: %s' % error]
    if root.tag != 'TS':
        return ['the root element is <%s>, not <TS>' % root.tag]
    for number, context in enumerate(root.findall('context'), 1):
        names = context.findall('name')
        label = names[0].text if names else 'context %d' % number
        if len(names) != 1:
            found.append('context %s has %d <name> elements' % (label, len(names)))
        for message in context.findall('message'):
            sources = message.findall('source')
            text = sources[0].text if sources else '?'
            for tag in ('source', 'translation'):
                count = len(message.findall(tag))
                if count != 1:
                    found.append('context %s, message "%s": %d <%s> elements' % (label, text, count, tag))
    return found


def main():
    if len(sys.argv) != 4:
        sys.stderr.write('usage: release-ts.py LRELEASE SOURCE.ts OUTPUT.qm\n')
        return 2
    lrelease, source, output = sys.argv[1:]
    found = faults(source)
    for fault in found:
        sys.stderr.write('%s: %s\n' % (source, fault))
    if found:
        return 1
    run = subprocess.run([lrelease, source, '-qm', output], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         universal_newlines=True)
    sys.stdout.write(run.stdout)
    if run.returncode != 0 or run.stderr.strip():
        sys.stderr.write(run.stderr)
        sys.stderr.write('%s: lrelease failed or warned\n' % source)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
