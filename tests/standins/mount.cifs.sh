#!/bin/bash
# Stand-in for the CIFS mount helper (the kernel here has no CIFS), called
# by mount(8) as: mount.cifs //SERVER/SHARE MOUNTPOINT -o OPTIONS.
# Records its call in /run/standins.log (as standin.sh does), reads user
# name and password from the credentials file named in the options (as
# mount.cifs does: the text after "=" up to the line end, blanks kept),
# checks them against the real smbd with smbclient (the secret in smbclient's
# environment, never on a command line), and bind-mounts the share's folder
# /srv/zorvik-smb/SHARE. Exit 32 with mount.cifs's message when the server
# refuses.
readonly kLog=/run/standins.log
readonly kShareFolders=/srv/zorvik-smb

line=mount.cifs
for arg in "$@"; do
    line+=" '${arg//\'/\'\\\'\'}'"
done
printf '%s\n' "$line" >>"$kLog"

unc=$1 mountpoint=$2
shift 2
options=
while [ $# -gt 0 ]; do
    case $1 in
    -o) options=${2:-}; shift ;;
    esac
    shift
done

user= password= credentials=
IFS=, read -r -a fields <<<"$options"
for field in "${fields[@]}"; do
    case $field in
    credentials=*) credentials=${field#credentials=} ;;
    username=* | user=*) user=${field#*=} ;;
    esac
done
if [ -n "$credentials" ]; then
    while IFS= read -r entry || [ -n "$entry" ]; do
        case $entry in
        user*=*) user=${entry#*=} ;;
        pass*=*) password=${entry#*=} ;;
        esac
    done <"$credentials"
fi

share=${unc#//*/}
if ! USER=$user PASSWD=$password smbclient "$unc" -c ls >/dev/null 2>&1 </dev/null; then
    echo "mount error(13): Permission denied" >&2
    exit 32
fi
mount --bind "$kShareFolders/$share" "$mountpoint" || exit 32
