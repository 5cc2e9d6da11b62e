'use strict';
// The reference socket.io-client doing what gateway_round_trip_bench does: "gateway:req" requests
// answered by acknowledgement, one at a time, for 3 seconds. Prints {"roundTripsPerSecond": N}.

const path = require('path');
const { io } = require(path.join(__dirname, '../../devserver/node_modules/socket.io-client'));

const url = process.env.OSVARA_GATEWAY_URL;
const token = process.env.OSVARA_GATEWAY_TOKEN;
const seconds = Number(process.env.OSVARA_BENCH_SECONDS || 3);

async function main() {
  const socket = io(url, {
    path: '/socket.io',
    transports: ['websocket'],
    auth: { token, clientId: 'mobile-app', deviceId: 'bench-device', channels: ['generic'] },
    reconnection: false,
    forceNew: true,
  });
  await new Promise((resolve, reject) => {
    socket.once('connect', resolve);
    socket.once('connect_error', reject);
  });
  const request = (n) => socket.emitWithAck('gateway:req', {
    type: 'req', id: `bench-${n}`, method: 'echo', params: { n },
  });
  for (let n = 0; n < 200; n += 1) await request(n); // warm-up
  let count = 0;
  const start = process.hrtime.bigint();
  const end = start + BigInt(Math.round(seconds * 1e9));
  let now = start;
  while (now < end) {
    const reply = await request(count);
    if (!reply || reply.ok === false) throw new Error('a request failed');
    count += 1;
    now = process.hrtime.bigint();
  }
  const elapsed = Number(now - start) / 1e9;
  socket.disconnect();
  console.log(JSON.stringify({ roundTripsPerSecond: count / elapsed }));
}

main().catch((err) => {
  console.error(err.message || err);
  process.exit(1);
});
