#!/usr/bin/env bash
# Writes nginx's site file for the page and its board (zelmur.conf.in beside
# this script, filled in) to the standard output:
#   make-site.sh --name NAME --certificate FILE --key FILE --page DIR
#                --scores HOST:PORT [--scores HOST:PORT...]
#                [--https-port N] [--http-port N] [--no-ipv6] [--nginx PROGRAM]
# HTTP/2 is written in the form that the nginx here takes (PROGRAM, or the
# nginx on the PATH or in /usr/sbin): `http2 on;` from 1.25.1 on, the
# listen lines' `http2` before. --no-ipv6 leaves out the [::] listen lines,
# for a machine without IPv6.
set -euo pipefail

usage() {
    echo "usage: make-site.sh --name NAME --certificate FILE --key FILE --page DIR --scores HOST:PORT..." \
        "[--https-port N] [--http-port N] [--no-ipv6] [--nginx PROGRAM]" >&2
    exit 2
}
refuse() {
    echo "make-site.sh: $1" >&2
    exit 2
}

name='' certificate='' key='' page='' https_port=443 http_port=80 ipv6=1 nginx=''
scores=()
while [[ $# -gt 0 ]]; do
    case $1 in
        --name | --certificate | --key | --page | --scores | --https-port | --http-port | --nginx)
            [[ $# -ge 2 ]] || usage
            case $1 in
                --name) name=$2 ;;
                --certificate) certificate=$2 ;;
                --key) key=$2 ;;
                --page) page=$2 ;;
                --scores) scores+=("$2") ;;
                --https-port) https_port=$2 ;;
                --http-port) http_port=$2 ;;
                --nginx) nginx=$2 ;;
            esac
            shift 2
            ;;
        --no-ipv6) ipv6=0; shift ;;
        *) usage ;;
    esac
done
[[ -n $name && -n $certificate && -n $key && -n $page && ${#scores[@]} -gt 0 ]] || usage

# Every value goes into nginx's configuration as one word: nothing that
# would end it or start another (spaces, ";", braces, quotes, "#", "$").
[[ $name =~ ^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$ ]] || refuse "--name $name is not a host name"
for port in "$https_port" "$http_port"; do
    [[ $port =~ ^[0-9]{1,5}$ ]] && ((port >= 1 && port <= 65535)) || refuse "$port is not a port"
done
for path in "$certificate" "$key" "$page"; do
    [[ $path == /* ]] || refuse "$path: give the whole path, from /"
    [[ $path =~ ^[A-Za-z0-9._/+-]+$ ]] || refuse "$path: only letters, digits and . _ / + - can be written here"
done
[[ -f $page/index.html ]] || refuse "$page has no index.html: is it the page's folder (build-web/www)?"
for address in "${scores[@]}"; do
    [[ $address =~ ^([A-Za-z0-9.-]+|\[[0-9A-Fa-f:.]+\]):[0-9]{1,5}$ ]] ||
        refuse "--scores $address is not HOST:PORT"
done

if [[ -z $nginx ]]; then
    nginx=$(command -v nginx || echo /usr/sbin/nginx)
fi
version=$("$nginx" -v 2>&1) || refuse "$nginx -v failed: $version"
[[ $version =~ nginx/([0-9]+)\.([0-9]+)\.([0-9]+) ]] || refuse "$nginx -v says '$version', not a version"
# http2 on: from nginx 1.25.1.
http2_on=0
((BASH_REMATCH[1] > 1 || (BASH_REMATCH[1] == 1 && (BASH_REMATCH[2] > 25 ||
    (BASH_REMATCH[2] == 25 && BASH_REMATCH[3] >= 1))))) && http2_on=1

template="$(dirname "$(realpath "$0")")/zelmur.conf.in"
echo "# The page and board of Zelmur! at https://$name/: written by make-site.sh from zelmur.conf.in"
echo "# for ${version#nginx version: }."
# The template's opening comment, on filling it in, is left out.
opening=1
while IFS= read -r line || [[ -n $line ]]; do
    if ((opening)); then
        [[ $line == '#'* ]] && continue
        opening=0
    fi
    if [[ $line == *@SCORES@* ]]; then
        for address in "${scores[@]}"; do
            printf '%s\n' "${line//@SCORES@/"$address"}"
        done
        continue
    fi
    if [[ $line =~ ^[[:space:]]*listen\ \[::\] ]] && ((!ipv6)); then
        continue
    fi
    if [[ $line =~ ^([[:space:]]*)#\ (http2 on;)$ ]]; then
        ((http2_on)) || continue
        line=${BASH_REMATCH[1]}${BASH_REMATCH[2]}
    fi
    ((!http2_on)) || line=${line/%" ssl http2;"/" ssl;"}
    line=${line//@SERVER_NAME@/"$name"}
    line=${line//@HTTPS_PORT@/"$https_port"}
    line=${line//@HTTP_PORT@/"$http_port"}
    line=${line//@CERTIFICATE_KEY@/"$key"}
    line=${line//@CERTIFICATE@/"$certificate"}
    line=${line//@PAGE@/"$page"}
    printf '%s\n' "$line"
done <"$template"
