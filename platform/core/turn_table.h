// Sine and cosine of the whole degrees 0..359 as constants: sin and cos of
// d * pi / 180 rounded to the nearest double (the quarter turns exactly 0, 1
// and -1, so that upright and quarter-turned quads map pixel centres onto
// texel centres). C libraries differ in the last bit for some angles (297 and
// 351 among them), and that bit can move a texel edge, so the pictures take
// their angles from here rather than from the system's libm. Private to
// sprites3d.cpp.
#pragma once

namespace turn_table {

// clang-format off
constexpr double kSine[360] = {
    0x0p+0, 0x1.1df0b2b89dd1ep-6, 0x1.1de58c9f7dc27p-5, 0x1.acbc748efc90dp-5,  // 0..3
    0x1.1db8f6d6a5128p-4, 0x1.64fd6b8c28102p-4, 0x1.ac2609b3c576bp-4, 0x1.f32d44c4f62d3p-4,  // 4..7
    0x1.1d06c968d9e19p-3, 0x1.4060b67a85375p-3, 0x1.63a1a7e0b7389p-3, 0x1.86c6ddd76624fp-3,  // 8..11
    0x1.a9cd9ac4258f5p-3, 0x1.ccb3236cdc675p-3, 0x1.ef74bf2e4b91dp-3, 0x1.0907dc193069p-2,  // 12..15
    0x1.1a40add328e29p-2, 0x1.2b637cf83d5c8p-2, 0x1.3c6ef372fe94fp-2, 0x1.4d61bd000cddbp-2,  // 16..19
    0x1.5e3a8748a0bf5p-2, 0x1.6ef801fced33cp-2, 0x1.7f98deee59681p-2, 0x1.901bd2298ffaap-2,  // 20..23
    0x1.a07f921061adp-2, 0x1.b0c2d77379853p-2, 0x1.c0e45dabe05c8p-2, 0x1.d0e2e2b44dep-2,  // 24..27
    0x1.e0bd274245079p-2, 0x1.f071eedefa0edp-2, 0x1.fffffffffffffp-2, 0x1.07b3120fddf13p-1,  // 28..31
    0x1.0f5193eacdd2ap-1, 0x1.16daed770771dp-1, 0x1.1e4e88411fd13p-1, 0x1.25abcf87c4978p-1,  // 32..35
    0x1.2cf2304755a5ep-1, 0x1.342119455beb6p-1, 0x1.3b37fb1bdc938p-1, 0x1.4236484487abdp-1,  // 36..39
    0x1.491b7523c161cp-1, 0x1.4fe6f81384fd3p-1, 0x1.5698496e20bd8p-1, 0x1.5d2ee398c9c2bp-1,  // 40..43
    0x1.63aa430e0731p-1, 0x1.6a09e667f3bccp-1, 0x1.704d4e6a54d38p-1, 0x1.7673fe0c86982p-1,  // 44..47
    0x1.7c7d7a833bec1p-1, 0x1.82694b4a11c37p-1, 0x1.8836fa2cf5039p-1, 0x1.8de613515a327p-1,  // 48..51
    0x1.9376253f463d2p-1, 0x1.98e6c0ea27a14p-1, 0x1.9e3779b97f4a8p-1, 0x1.a367e59158747p-1,  // 52..55
    0x1.a8779cda8eea5p-1, 0x1.ad663a8ae2fdbp-1, 0x1.b2335c2cda945p-1, 0x1.b6dea1e76eaddp-1,  // 56..59
    0x1.bb67ae8584caap-1, 0x1.bfce277d339c6p-1, 0x1.c411b4f6d2707p-1, 0x1.c83201d3d2c6cp-1,  // 60..63
    0x1.cc2ebbb5638cap-1, 0x1.d0079302dd767p-1, 0x1.d3bc3aeff7f95p-1, 0x1.d74c6982c666ep-1,  // 64..67
    0x1.dab7d7997cb58p-1, 0x1.ddfe40effb805p-1, 0x1.e11f642522d1bp-1, 0x1.e41b02bfeb4cap-1,  // 68..71
    0x1.e6f0e134454ffp-1, 0x1.e9a0c6e7bdb1fp-1, 0x1.ec2a7e35e7b8p-1, 0x1.ee8dd4748bf15p-1,  // 72..75
    0x1.f0ca99f79ba25p-1, 0x1.f2e0a214e870fp-1, 0x1.f4cfc327a007fp-1, 0x1.f697d6938b6c2p-1,  // 76..79
    0x1.f838b8c811c17p-1, 0x1.f9b24942fe45cp-1, 0x1.fb046a9309479p-1, 0x1.fc2f025a23e8bp-1,  // 80..83
    0x1.fd31f94f867c6p-1, 0x1.fe0d3b41815a2p-1, 0x1.fec0b7170fff6p-1, 0x1.ff4c5ed12e61dp-1,  // 84..87
    0x1.ffb0278bf0567p-1, 0x1.ffec097f5af8ap-1, 0x1p+0, 0x1.ffec097f5af8ap-1,  // 88..91
    0x1.ffb0278bf0567p-1, 0x1.ff4c5ed12e61dp-1, 0x1.fec0b7170fff6p-1, 0x1.fe0d3b41815a2p-1,  // 92..95
    0x1.fd31f94f867c7p-1, 0x1.fc2f025a23e8cp-1, 0x1.fb046a930947ap-1, 0x1.f9b24942fe45bp-1,  // 96..99
    0x1.f838b8c811c17p-1, 0x1.f697d6938b6c2p-1, 0x1.f4cfc327a008p-1, 0x1.f2e0a214e870fp-1,  // 100..103
    0x1.f0ca99f79ba25p-1, 0x1.ee8dd4748bf15p-1, 0x1.ec2a7e35e7b8p-1, 0x1.e9a0c6e7bdb2p-1,  // 104..107
    0x1.e6f0e134455p-1, 0x1.e41b02bfeb4cbp-1, 0x1.e11f642522d1cp-1, 0x1.ddfe40effb805p-1,  // 108..111
    0x1.dab7d7997cb58p-1, 0x1.d74c6982c666fp-1, 0x1.d3bc3aeff7f96p-1, 0x1.d0079302dd768p-1,  // 112..115
    0x1.cc2ebbb5638c9p-1, 0x1.c83201d3d2c6dp-1, 0x1.c411b4f6d2709p-1, 0x1.bfce277d339c7p-1,  // 116..119
    0x1.bb67ae8584cabp-1, 0x1.b6dea1e76eadep-1, 0x1.b2335c2cda946p-1, 0x1.ad663a8ae2fdbp-1,  // 120..123
    0x1.a8779cda8eea5p-1, 0x1.a367e59158749p-1, 0x1.9e3779b97f4a8p-1, 0x1.98e6c0ea27a13p-1,  // 124..127
    0x1.9376253f463d2p-1, 0x1.8de613515a329p-1, 0x1.8836fa2cf5039p-1, 0x1.82694b4a11c35p-1,  // 128..131
    0x1.7c7d7a833bec2p-1, 0x1.7673fe0c86983p-1, 0x1.704d4e6a54d3bp-1, 0x1.6a09e667f3bcdp-1,  // 132..135
    0x1.63aa430e0730fp-1, 0x1.5d2ee398c9c2cp-1, 0x1.5698496e20bd9p-1, 0x1.4fe6f81384fd4p-1,  // 136..139
    0x1.491b7523c161ep-1, 0x1.4236484487acp-1, 0x1.3b37fb1bdc93ap-1, 0x1.342119455beb5p-1,  // 140..143
    0x1.2cf2304755a5fp-1, 0x1.25abcf87c497bp-1, 0x1.1e4e88411fd13p-1, 0x1.16daed770771cp-1,  // 144..147
    0x1.0f5193eacdd2ap-1, 0x1.07b3120fddf15p-1, 0x1.fffffffffffffp-2, 0x1.f071eedefa0efp-2,  // 148..151
    0x1.e0bd27424507ep-2, 0x1.d0e2e2b44de02p-2, 0x1.c0e45dabe05c6p-2, 0x1.b0c2d77379854p-2,  // 152..155
    0x1.a07f921061ad5p-2, 0x1.901bd2298ffb2p-2, 0x1.7f98deee59685p-2, 0x1.6ef801fced33bp-2,  // 156..159
    0x1.5e3a8748a0bf8p-2, 0x1.4d61bd000cde2p-2, 0x1.3c6ef372fe951p-2, 0x1.2b637cf83d5cdp-2,  // 160..163
    0x1.1a40add328e32p-2, 0x1.0907dc1930695p-2, 0x1.ef74bf2e4b91dp-3, 0x1.ccb3236cdc66dp-3,  // 164..167
    0x1.a9cd9ac4258f5p-3, 0x1.86c6ddd766255p-3, 0x1.63a1a7e0b7387p-3, 0x1.4060b67a85379p-3,  // 168..171
    0x1.1d06c968d9e24p-3, 0x1.f32d44c4f62d8p-4, 0x1.ac2609b3c577fp-4, 0x1.64fd6b8c28124p-4,  // 172..175
    0x1.1db8f6d6a5138p-4, 0x1.acbc748efc90ap-5, 0x1.1de58c9f7dcp-5, 0x1.1df0b2b89dd09p-6,  // 176..179
    0x0p+0, -0x1.1df0b2b89dcc2p-6, -0x1.1de58c9f7dc1dp-5, -0x1.acbc748efc8e7p-5,  // 180..183
    -0x1.1db8f6d6a5106p-4, -0x1.64fd6b8c280f2p-4, -0x1.ac2609b3c574ep-4, -0x1.f32d44c4f62e6p-4,  // 184..187
    -0x1.1d06c968d9e1cp-3, -0x1.4060b67a8537p-3, -0x1.63a1a7e0b738ep-3, -0x1.86c6ddd76624cp-3,  // 188..191
    -0x1.a9cd9ac4258ecp-3, -0x1.ccb3236cdc674p-3, -0x1.ef74bf2e4b915p-3, -0x1.0907dc1930689p-2,  // 192..195
    -0x1.1a40add328e26p-2, -0x1.2b637cf83d5c1p-2, -0x1.3c6ef372fe955p-2, -0x1.4d61bd000cdddp-2,  // 196..199
    -0x1.5e3a8748a0bf4p-2, -0x1.6ef801fced33fp-2, -0x1.7f98deee59681p-2, -0x1.901bd2298ffa7p-2,  // 200..203
    -0x1.a07f921061acap-2, -0x1.b0c2d7737985p-2, -0x1.c0e45dabe05c2p-2, -0x1.d0e2e2b44ddf7p-2,  // 204..207
    -0x1.e0bd27424507ap-2, -0x1.f071eedefa0ebp-2, -0x1.0000000000001p-1, -0x1.07b3120fddf13p-1,  // 208..211
    -0x1.0f5193eacdd29p-1, -0x1.16daed770771dp-1, -0x1.1e4e88411fd11p-1, -0x1.25abcf87c4976p-1,  // 212..215
    -0x1.2cf2304755a5dp-1, -0x1.342119455beb4p-1, -0x1.3b37fb1bdc935p-1, -0x1.4236484487abfp-1,  // 216..219
    -0x1.491b7523c161cp-1, -0x1.4fe6f81384fd5p-1, -0x1.5698496e20bd8p-1, -0x1.5d2ee398c9c2ap-1,  // 220..223
    -0x1.63aa430e07311p-1, -0x1.6a09e667f3bccp-1, -0x1.704d4e6a54d36p-1, -0x1.7673fe0c8697fp-1,  // 224..227
    -0x1.7c7d7a833becp-1, -0x1.82694b4a11c34p-1, -0x1.8836fa2cf5038p-1, -0x1.8de613515a32ap-1,  // 228..231
    -0x1.9376253f463d3p-1, -0x1.98e6c0ea27a14p-1, -0x1.9e3779b97f4a7p-1, -0x1.a367e59158745p-1,  // 232..235
    -0x1.a8779cda8eea2p-1, -0x1.ad663a8ae2fdcp-1, -0x1.b2335c2cda945p-1, -0x1.b6dea1e76eadcp-1,  // 236..239
    -0x1.bb67ae8584ca8p-1, -0x1.bfce277d339c8p-1, -0x1.c411b4f6d2708p-1, -0x1.c83201d3d2c6cp-1,  // 240..243
    -0x1.cc2ebbb5638c8p-1, -0x1.d0079302dd765p-1, -0x1.d3bc3aeff7f96p-1, -0x1.d74c6982c666ep-1,  // 244..247
    -0x1.dab7d7997cb57p-1, -0x1.ddfe40effb804p-1, -0x1.e11f642522d1ap-1, -0x1.e41b02bfeb4cbp-1,  // 248..251
    -0x1.e6f0e134454ffp-1, -0x1.e9a0c6e7bdb1ep-1, -0x1.ec2a7e35e7b81p-1, -0x1.ee8dd4748bf15p-1,  // 252..255
    -0x1.f0ca99f79ba25p-1, -0x1.f2e0a214e870ep-1, -0x1.f4cfc327a007fp-1, -0x1.f697d6938b6c1p-1,  // 256..259
    -0x1.f838b8c811c17p-1, -0x1.f9b24942fe45bp-1, -0x1.fb046a930947ap-1, -0x1.fc2f025a23e8cp-1,  // 260..263
    -0x1.fd31f94f867c7p-1, -0x1.fe0d3b41815a2p-1, -0x1.fec0b7170fff6p-1, -0x1.ff4c5ed12e61dp-1,  // 264..267
    -0x1.ffb0278bf0566p-1, -0x1.ffec097f5af8ap-1, -0x1p+0, -0x1.ffec097f5af8ap-1,  // 268..271
    -0x1.ffb0278bf0567p-1, -0x1.ff4c5ed12e61dp-1, -0x1.fec0b7170fff7p-1, -0x1.fe0d3b41815a2p-1,  // 272..275
    -0x1.fd31f94f867c7p-1, -0x1.fc2f025a23e8bp-1, -0x1.fb046a930947ap-1, -0x1.f9b24942fe45cp-1,  // 276..279
    -0x1.f838b8c811c18p-1, -0x1.f697d6938b6c3p-1, -0x1.f4cfc327a0081p-1, -0x1.f2e0a214e870fp-1,  // 280..283
    -0x1.f0ca99f79ba26p-1, -0x1.ee8dd4748bf14p-1, -0x1.ec2a7e35e7b7fp-1, -0x1.e9a0c6e7bdb1fp-1,  // 284..287
    -0x1.e6f0e134455p-1, -0x1.e41b02bfeb4ccp-1, -0x1.e11f642522d1dp-1, -0x1.ddfe40effb808p-1,  // 288..291
    -0x1.dab7d7997cb58p-1, -0x1.d74c6982c667p-1, -0x1.d3bc3aeff7f94p-1, -0x1.d0079302dd767p-1,  // 292..295
    -0x1.cc2ebbb5638cap-1, -0x1.c83201d3d2c6ep-1, -0x1.c411b4f6d2709p-1, -0x1.bfce277d339c9p-1,  // 296..299
    -0x1.bb67ae8584caap-1, -0x1.b6dea1e76eadep-1, -0x1.b2335c2cda947p-1, -0x1.ad663a8ae2fdep-1,  // 300..303
    -0x1.a8779cda8eea8p-1, -0x1.a367e59158747p-1, -0x1.9e3779b97f4a9p-1, -0x1.98e6c0ea27a16p-1,  // 304..307
    -0x1.9376253f463dp-1, -0x1.8de613515a327p-1, -0x1.8836fa2cf503ap-1, -0x1.82694b4a11c39p-1,  // 308..311
    -0x1.7c7d7a833bec5p-1, -0x1.7673fe0c86987p-1, -0x1.704d4e6a54d3ep-1, -0x1.6a09e667f3bcep-1,  // 312..315
    -0x1.63aa430e07313p-1, -0x1.5d2ee398c9c29p-1, -0x1.5698496e20bd7p-1, -0x1.4fe6f81384fd5p-1,  // 316..319
    -0x1.491b7523c161fp-1, -0x1.4236484487ac1p-1, -0x1.3b37fb1bdc93ep-1, -0x1.342119455beb6p-1,  // 320..323
    -0x1.2cf2304755a6p-1, -0x1.25abcf87c497cp-1, -0x1.1e4e88411fd17p-1, -0x1.16daed770771cp-1,  // 324..327
    -0x1.0f5193eacdd32p-1, -0x1.07b3120fddf16p-1, -0x1.0000000000004p-1, -0x1.f071eedefa0eap-2,  // 328..331
    -0x1.e0bd274245079p-2, -0x1.d0e2e2b44de04p-2, -0x1.c0e45dabe05c1p-2, -0x1.b0c2d7737985dp-2,  // 332..335
    -0x1.a07f921061adp-2, -0x1.901bd2298ffbcp-2, -0x1.7f98deee59687p-2, -0x1.6ef801fced345p-2,  // 336..339
    -0x1.5e3a8748a0bf3p-2, -0x1.4d61bd000cdebp-2, -0x1.3c6ef372fe953p-2, -0x1.2b637cf83d5bfp-2,  // 340..343
    -0x1.1a40add328e34p-2, -0x1.0907dc193068fp-2, -0x1.ef74bf2e4b922p-3, -0x1.ccb3236cdc681p-3,  // 344..347
    -0x1.a9cd9ac425909p-3, -0x1.86c6ddd76624ap-3, -0x1.63a1a7e0b73abp-3, -0x1.4060b67a8537ep-3,  // 348..351
    -0x1.1d06c968d9e29p-3, -0x1.f32d44c4f6301p-4, -0x1.ac2609b3c5768p-4, -0x1.64fd6b8c2810dp-4,  // 352..355
    -0x1.1db8f6d6a5101p-4, -0x1.acbc748efc95bp-5, -0x1.1de58c9f7dc12p-5, -0x1.1df0b2b89de2cp-6,  // 356..359
};

// Read only by drawQuad, at the same index as kSine, so the index must stay in 0..359;
// setSprite3DAngle keeps it there with ((degrees % 360) + 360) % 360, so -90 becomes 270. The
// cosine becomes duDx = cosine * scaleU, the per-pixel step of u along a row, and appears under
// fabs in the bounding-box extents. At 90 and 270 the entry is zero (negative zero at 270, which
// fabs and the 1e-12 test treat alike). So duDx is 0, inverseU is 0, and narrowSpan checks u once
// for the whole row instead of narrowing it.
constexpr double kCosine[360] = {
    0x1p+0, 0x1.ffec097f5af8ap-1, 0x1.ffb0278bf0567p-1, 0x1.ff4c5ed12e61dp-1,  // 0..3
    0x1.fec0b7170fff6p-1, 0x1.fe0d3b41815a2p-1, 0x1.fd31f94f867c6p-1, 0x1.fc2f025a23e8bp-1,  // 4..7
    0x1.fb046a930947ap-1, 0x1.f9b24942fe45cp-1, 0x1.f838b8c811c17p-1, 0x1.f697d6938b6c2p-1,  // 8..11
    0x1.f4cfc327a008p-1, 0x1.f2e0a214e870fp-1, 0x1.f0ca99f79ba25p-1, 0x1.ee8dd4748bf15p-1,  // 12..15
    0x1.ec2a7e35e7b8p-1, 0x1.e9a0c6e7bdb1fp-1, 0x1.e6f0e134454ffp-1, 0x1.e41b02bfeb4cbp-1,  // 16..19
    0x1.e11f642522d1cp-1, 0x1.ddfe40effb805p-1, 0x1.dab7d7997cb58p-1, 0x1.d74c6982c666fp-1,  // 20..23
    0x1.d3bc3aeff7f95p-1, 0x1.d0079302dd767p-1, 0x1.cc2ebbb5638cap-1, 0x1.c83201d3d2c6dp-1,  // 24..27
    0x1.c411b4f6d2708p-1, 0x1.bfce277d339c6p-1, 0x1.bb67ae8584cabp-1, 0x1.b6dea1e76eadep-1,  // 28..31
    0x1.b2335c2cda945p-1, 0x1.ad663a8ae2fdcp-1, 0x1.a8779cda8eea4p-1, 0x1.a367e59158747p-1,  // 32..35
    0x1.9e3779b97f4a8p-1, 0x1.98e6c0ea27a14p-1, 0x1.9376253f463d2p-1, 0x1.8de613515a328p-1,  // 36..39
    0x1.8836fa2cf5039p-1, 0x1.82694b4a11c38p-1, 0x1.7c7d7a833bec2p-1, 0x1.7673fe0c86983p-1,  // 40..43
    0x1.704d4e6a54d39p-1, 0x1.6a09e667f3bcdp-1, 0x1.63aa430e07311p-1, 0x1.5d2ee398c9c2bp-1,  // 44..47
    0x1.5698496e20bd8p-1, 0x1.4fe6f81384fd4p-1, 0x1.491b7523c161dp-1, 0x1.4236484487abep-1,  // 48..51
    0x1.3b37fb1bdc939p-1, 0x1.342119455beb7p-1, 0x1.2cf2304755a5ep-1, 0x1.25abcf87c4979p-1,  // 52..55
    0x1.1e4e88411fd12p-1, 0x1.16daed770771ep-1, 0x1.0f5193eacdd2ap-1, 0x1.07b3120fddf15p-1,  // 56..59
    0x1.0000000000001p-1, 0x1.f071eedefa0eep-2, 0x1.e0bd27424507ap-2, 0x1.d0e2e2b44de01p-2,  // 60..63
    0x1.c0e45dabe05c9p-2, 0x1.b0c2d77379853p-2, 0x1.a07f921061ad1p-2, 0x1.901bd2298ffaep-2,  // 64..67
    0x1.7f98deee5968p-2, 0x1.6ef801fced33ep-2, 0x1.5e3a8748a0bf7p-2, 0x1.4d61bd000cdddp-2,  // 68..71
    0x1.3c6ef372fe95p-2, 0x1.2b637cf83d5c8p-2, 0x1.1a40add328e29p-2, 0x1.0907dc193069p-2,  // 72..75
    0x1.ef74bf2e4b923p-3, 0x1.ccb3236cdc672p-3, 0x1.a9cd9ac4258fap-3, 0x1.86c6ddd766253p-3,  // 76..79
    0x1.63a1a7e0b738cp-3, 0x1.4060b67a85377p-3, 0x1.1d06c968d9e22p-3, 0x1.f32d44c4f62d4p-4,  // 80..83
    0x1.ac2609b3c576bp-4, 0x1.64fd6b8c281p-4, 0x1.1db8f6d6a5133p-4, 0x1.acbc748efc921p-5,  // 84..87
    0x1.1de58c9f7dc37p-5, 0x1.1df0b2b89dcf7p-6, 0x0p+0, -0x1.1df0b2b89dd14p-6,  // 88..91
    -0x1.1de58c9f7dc05p-5, -0x1.acbc748efc8efp-5, -0x1.1db8f6d6a512ap-4, -0x1.64fd6b8c28107p-4,  // 92..95
    -0x1.ac2609b3c5762p-4, -0x1.f32d44c4f62cbp-4, -0x1.1d06c968d9e16p-3, -0x1.4060b67a8537bp-3,  // 96..99
    -0x1.63a1a7e0b7388p-3, -0x1.86c6ddd76624fp-3, -0x1.a9cd9ac4258eep-3, -0x1.ccb3236cdc66ep-3,  // 100..103
    -0x1.ef74bf2e4b91fp-3, -0x1.0907dc1930692p-2, -0x1.1a40add328e27p-2, -0x1.2b637cf83d5c6p-2,  // 104..107
    -0x1.3c6ef372fe94ep-2, -0x1.4d61bd000cdd7p-2, -0x1.5e3a8748a0bf5p-2, -0x1.6ef801fced33cp-2,  // 108..111
    -0x1.7f98deee59682p-2, -0x1.901bd2298ffa8p-2, -0x1.a07f921061acep-2, -0x1.b0c2d77379851p-2,  // 112..115
    -0x1.c0e45dabe05cap-2, -0x1.d0e2e2b44ddffp-2, -0x1.e0bd274245074p-2, -0x1.f071eedefa0ecp-2,  // 116..119
    -0x1.ffffffffffffcp-2, -0x1.07b3120fddf14p-1, -0x1.0f5193eacdd29p-1, -0x1.16daed770771dp-1,  // 120..123
    -0x1.1e4e88411fd11p-1, -0x1.25abcf87c4976p-1, -0x1.2cf2304755a5dp-1, -0x1.342119455beb7p-1,  // 124..127
    -0x1.3b37fb1bdc939p-1, -0x1.4236484487abcp-1, -0x1.491b7523c161dp-1, -0x1.4fe6f81384fd6p-1,  // 128..131
    -0x1.5698496e20bd8p-1, -0x1.5d2ee398c9c2ap-1, -0x1.63aa430e0730ep-1, -0x1.6a09e667f3bccp-1,  // 132..135
    -0x1.704d4e6a54d39p-1, -0x1.7673fe0c86982p-1, -0x1.7c7d7a833becp-1, -0x1.82694b4a11c37p-1,  // 136..139
    -0x1.8836fa2cf5038p-1, -0x1.8de613515a326p-1, -0x1.9376253f463d1p-1, -0x1.98e6c0ea27a15p-1,  // 140..143
    -0x1.9e3779b97f4a7p-1, -0x1.a367e59158745p-1, -0x1.a8779cda8eea4p-1, -0x1.ad663a8ae2fddp-1,  // 144..147
    -0x1.b2335c2cda945p-1, -0x1.b6dea1e76eaddp-1, -0x1.bb67ae8584cabp-1, -0x1.bfce277d339c6p-1,  // 148..151
    -0x1.c411b4f6d2706p-1, -0x1.c83201d3d2c6cp-1, -0x1.cc2ebbb5638cap-1, -0x1.d0079302dd767p-1,  // 152..155
    -0x1.d3bc3aeff7f94p-1, -0x1.d74c6982c666dp-1, -0x1.dab7d7997cb57p-1, -0x1.ddfe40effb805p-1,  // 156..159
    -0x1.e11f642522d1bp-1, -0x1.e41b02bfeb4cap-1, -0x1.e6f0e134454ffp-1, -0x1.e9a0c6e7bdb1fp-1,  // 160..163
    -0x1.ec2a7e35e7b7ep-1, -0x1.ee8dd4748bf14p-1, -0x1.f0ca99f79ba25p-1, -0x1.f2e0a214e870fp-1,  // 164..167
    -0x1.f4cfc327a008p-1, -0x1.f697d6938b6c2p-1, -0x1.f838b8c811c17p-1, -0x1.f9b24942fe45bp-1,  // 168..171
    -0x1.fb046a9309479p-1, -0x1.fc2f025a23e8bp-1, -0x1.fd31f94f867c6p-1, -0x1.fe0d3b41815a2p-1,  // 172..175
    -0x1.fec0b7170fff6p-1, -0x1.ff4c5ed12e61dp-1, -0x1.ffb0278bf0567p-1, -0x1.ffec097f5af8ap-1,  // 176..179
    -0x1p+0, -0x1.ffec097f5af8ap-1, -0x1.ffb0278bf0567p-1, -0x1.ff4c5ed12e61dp-1,  // 180..183
    -0x1.fec0b7170fff7p-1, -0x1.fe0d3b41815a2p-1, -0x1.fd31f94f867c7p-1, -0x1.fc2f025a23e8bp-1,  // 184..187
    -0x1.fb046a9309479p-1, -0x1.f9b24942fe45cp-1, -0x1.f838b8c811c17p-1, -0x1.f697d6938b6c2p-1,  // 188..191
    -0x1.f4cfc327a008p-1, -0x1.f2e0a214e870fp-1, -0x1.f0ca99f79ba25p-1, -0x1.ee8dd4748bf16p-1,  // 192..195
    -0x1.ec2a7e35e7b8p-1, -0x1.e9a0c6e7bdb2p-1, -0x1.e6f0e134454ffp-1, -0x1.e41b02bfeb4cap-1,  // 196..199
    -0x1.e11f642522d1cp-1, -0x1.ddfe40effb805p-1, -0x1.dab7d7997cb58p-1, -0x1.d74c6982c666fp-1,  // 200..203
    -0x1.d3bc3aeff7f97p-1, -0x1.d0079302dd768p-1, -0x1.cc2ebbb5638cbp-1, -0x1.c83201d3d2c6fp-1,  // 204..207
    -0x1.c411b4f6d2707p-1, -0x1.bfce277d339c7p-1, -0x1.bb67ae8584caap-1, -0x1.b6dea1e76eadep-1,  // 208..211
    -0x1.b2335c2cda946p-1, -0x1.ad663a8ae2fdcp-1, -0x1.a8779cda8eea6p-1, -0x1.a367e59158749p-1,  // 212..215
    -0x1.9e3779b97f4a9p-1, -0x1.98e6c0ea27a16p-1, -0x1.9376253f463d4p-1, -0x1.8de613515a327p-1,  // 216..219
    -0x1.8836fa2cf5039p-1, -0x1.82694b4a11c36p-1, -0x1.7c7d7a833bec2p-1, -0x1.7673fe0c86983p-1,  // 220..223
    -0x1.704d4e6a54d38p-1, -0x1.6a09e667f3bcep-1, -0x1.63aa430e07313p-1, -0x1.5d2ee398c9c2fp-1,  // 224..227
    -0x1.5698496e20bdap-1, -0x1.4fe6f81384fd7p-1, -0x1.491b7523c161ep-1, -0x1.4236484487abbp-1,  // 228..231
    -0x1.3b37fb1bdc937p-1, -0x1.342119455beb6p-1, -0x1.2cf2304755a5fp-1, -0x1.25abcf87c497bp-1,  // 232..235
    -0x1.1e4e88411fd16p-1, -0x1.16daed770771cp-1, -0x1.0f5193eacdd2bp-1, -0x1.07b3120fddf16p-1,  // 236..239
    -0x1.0000000000004p-1, -0x1.f071eedefa0e9p-2, -0x1.e0bd274245078p-2, -0x1.d0e2e2b44de03p-2,  // 240..243
    -0x1.c0e45dabe05cep-2, -0x1.b0c2d7737985cp-2, -0x1.a07f921061acfp-2, -0x1.901bd2298ffacp-2,  // 244..247
    -0x1.7f98deee59686p-2, -0x1.6ef801fced344p-2, -0x1.5e3a8748a0c01p-2, -0x1.4d61bd000cddbp-2,  // 248..251
    -0x1.3c6ef372fe952p-2, -0x1.2b637cf83d5cep-2, -0x1.1a40add328e24p-2, -0x1.0907dc193068ep-2,  // 252..255
    -0x1.ef74bf2e4b91fp-3, -0x1.ccb3236cdc67ep-3, -0x1.a9cd9ac425906p-3, -0x1.86c6ddd766267p-3,  // 256..259
    -0x1.63a1a7e0b7389p-3, -0x1.4060b67a8537bp-3, -0x1.1d06c968d9e07p-3, -0x1.f32d44c4f62bdp-4,  // 260..263
    -0x1.ac2609b3c5764p-4, -0x1.64fd6b8c28108p-4, -0x1.1db8f6d6a513cp-4, -0x1.acbc748efc952p-5,  // 264..267
    -0x1.1de58c9f7dc89p-5, -0x1.1df0b2b89dd1ap-6, -0x0p+0, 0x1.1df0b2b89dcbp-6,  // 268..271
    0x1.1de58c9f7dc54p-5, 0x1.acbc748efc91ep-5, 0x1.1db8f6d6a5122p-4, 0x1.64fd6b8c280eep-4,  // 272..275
    0x1.ac2609b3c5749p-4, 0x1.f32d44c4f62e2p-4, 0x1.1d06c968d9e1ap-3, 0x1.4060b67a8536ep-3,  // 276..279
    0x1.63a1a7e0b737cp-3, 0x1.86c6ddd76623bp-3, 0x1.a9cd9ac4258dap-3, 0x1.ccb3236cdc672p-3,  // 280..283
    0x1.ef74bf2e4b913p-3, 0x1.0907dc1930697p-2, 0x1.1a40add328e2dp-2, 0x1.2b637cf83d5c7p-2,  // 284..287
    0x1.3c6ef372fe94cp-2, 0x1.4d61bd000cdd5p-2, 0x1.5e3a8748a0bebp-2, 0x1.6ef801fced32fp-2,  // 288..291
    0x1.7f98deee5968p-2, 0x1.901bd2298ffa6p-2, 0x1.a07f921061ad7p-2, 0x1.b0c2d77379856p-2,  // 292..295
    0x1.c0e45dabe05c8p-2, 0x1.d0e2e2b44ddfep-2, 0x1.e0bd274245072p-2, 0x1.f071eedefa0e3p-2,  // 296..299
    0x1.0000000000001p-1, 0x1.07b3120fddf13p-1, 0x1.0f5193eacdd28p-1, 0x1.16daed7707719p-1,  // 300..303
    0x1.1e4e88411fd0dp-1, 0x1.25abcf87c4978p-1, 0x1.2cf2304755a5cp-1, 0x1.342119455beb3p-1,  // 304..307
    0x1.3b37fb1bdc93bp-1, 0x1.4236484487abep-1, 0x1.491b7523c161cp-1, 0x1.4fe6f81384fd2p-1,  // 308..311
    0x1.5698496e20bd4p-1, 0x1.5d2ee398c9c27p-1, 0x1.63aa430e0730ap-1, 0x1.6a09e667f3bcbp-1,  // 312..315
    0x1.704d4e6a54d36p-1, 0x1.7673fe0c86984p-1, 0x1.7c7d7a833bec2p-1, 0x1.82694b4a11c36p-1,  // 316..319
    0x1.8836fa2cf5037p-1, 0x1.8de613515a325p-1, 0x1.9376253f463cep-1, 0x1.98e6c0ea27a14p-1,  // 320..323
    0x1.9e3779b97f4a7p-1, 0x1.a367e59158745p-1, 0x1.a8779cda8eea2p-1, 0x1.ad663a8ae2fdcp-1,  // 324..327
    0x1.b2335c2cda94p-1, 0x1.b6dea1e76eadcp-1, 0x1.bb67ae8584ca8p-1, 0x1.bfce277d339c7p-1,  // 328..331
    0x1.c411b4f6d2707p-1, 0x1.c83201d3d2c6cp-1, 0x1.cc2ebbb5638cbp-1, 0x1.d0079302dd765p-1,  // 332..335
    0x1.d3bc3aeff7f96p-1, 0x1.d74c6982c666bp-1, 0x1.dab7d7997cb57p-1, 0x1.ddfe40effb803p-1,  // 336..339
    0x1.e11f642522d1cp-1, 0x1.e41b02bfeb4c8p-1, 0x1.e6f0e134454ffp-1, 0x1.e9a0c6e7bdb21p-1,  // 340..343
    0x1.ec2a7e35e7b7ep-1, 0x1.ee8dd4748bf15p-1, 0x1.f0ca99f79ba25p-1, 0x1.f2e0a214e870ep-1,  // 344..347
    0x1.f4cfc327a007fp-1, 0x1.f697d6938b6c2p-1, 0x1.f838b8c811c16p-1, 0x1.f9b24942fe45bp-1,  // 348..351
    0x1.fb046a9309479p-1, 0x1.fc2f025a23e8bp-1, 0x1.fd31f94f867c6p-1, 0x1.fe0d3b41815a2p-1,  // 352..355
    0x1.fec0b7170fff7p-1, 0x1.ff4c5ed12e61dp-1, 0x1.ffb0278bf0567p-1, 0x1.ffec097f5af8ap-1,  // 356..359
};
// clang-format on

}  // namespace turn_table
