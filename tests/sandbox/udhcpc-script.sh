#!/bin/sh
# udhcpc's default script in the box sandbox (installed by dhcp-peer.sh):
# what the board's script does, on the sandbox's own interface, routes and
# resolver file. udhcpc passes the event as $1 and the lease in the
# environment ($interface, $ip, $subnet, $router, $dns).
case $1 in
deconfig)
    ifconfig "$interface" 0.0.0.0
    ;;
bound | renew)
    ifconfig "$interface" "$ip" netmask "${subnet:-255.255.255.0}"
    if [ -n "$router" ]; then
        while route del default gw 0.0.0.0 dev "$interface" 2>/dev/null; do :; done
        for gateway in $router; do
            route add default gw "$gateway" dev "$interface"
            break
        done
    fi
    ip route replace 224.0.0.0/4 dev "$interface"
    if [ -n "$dns" ]; then
        for server in $dns; do
            echo "nameserver $server" >/etc/resolv.conf.dhcp
            break
        done
        mv /etc/resolv.conf.dhcp /etc/resolv.conf
    fi
    ;;
esac
exit 0
