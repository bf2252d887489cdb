#!/usr/bin/env python3
"""Makes the stored form of the feedback mail password for a deployment:

    make_mail_password.py PASSWORD KEY PLACE MASK

prints the hex digits of the password XOR MASK followed by the nine digits of
MD5(KEY) that start at PLACE (0-23), upper-cased. Give the result, the key,
the place and the mask to the build (MUMIAN_DEPLOY_MAIL_*) or to deploy.ini;
keep the password itself out of both. PASSWORD and KEY are taken as GBK text."""
import hashlib
import sys


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    password, key = sys.argv[1].encode("gbk"), sys.argv[2].encode("gbk")
    place, mask = int(sys.argv[3], 0), int(sys.argv[4], 0)
    if not 0 <= place <= 23 or not 0 <= mask <= 255:
        sys.exit("PLACE must be 0-23 and MASK 0-255")
    check = hashlib.md5(key).hexdigest()[place:place + 9].upper()
    print("".join("%02X" % (b ^ mask) for b in password) + check)


if __name__ == "__main__":
    main()
