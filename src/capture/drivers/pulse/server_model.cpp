// SPDX-License-Identifier: GPL-3.0-or-later
// Mapping the server's sources, sinks and cards onto wave-in, wave-out and mixer records.
#include "capture/drivers/pulse/server_model.h"

#include <algorithm>

namespace kestrel::pulse {

// Position in sources, not the server's index. The first source whose name equals defaultSource
// wins, and the result is nullopt when no source carries that name.
std::optional<std::size_t> ServerSnapshot::defaultSourcePosition() const {
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (sources[i].name == defaultSource) return i;
  }
  return std::nullopt;
}

WAVEINCAPS inputCaps(const SourceEntry& source) {
  WAVEINCAPS caps;
  caps.szPname = source.description;
  caps.szId = source.name;
  // The server converts rate, width and channel count for every stream, so each format is
  // accepted from every source.
  caps.dwFormats = kAllWaveFormats;
  // Clamped before narrowing, so a count above 65535 reads as 65535 instead of wrapping to a small
  // number.
  caps.wChannels = static_cast<std::uint16_t>(std::min<std::uint32_t>(source.channels, 0xFFFF));
  return caps;
}

WAVEOUTCAPS outputCaps(const SinkEntry& sink) {
  WAVEOUTCAPS caps;
  caps.szPname = sink.description;
  caps.dwFormats = kAllWaveFormats;
  caps.wChannels = static_cast<std::uint16_t>(std::min<std::uint32_t>(sink.channels, 0xFFFF));
  // Every sink has a volume (in hardware or in the server), kept per channel.
  caps.dwSupport = WAVECAPS_VOLUME;
  // Separate left and right volume is claimed only from two channels up; a mono sink has just
  // WAVECAPS_VOLUME.
  if (sink.channels >= 2) caps.dwSupport |= WAVECAPS_LRVOLUME;
  if (sink.latencyQueries) caps.dwSupport |= WAVECAPS_SAMPLEACCURATE;
  return caps;
}

// Scaled in 64 bits because serverVolume times 0xFFFF can pass 32 bits. A serverVolume equal to
// kNormalVolume gives 0xFFFF, about half of it gives about 0x7FFF (the division truncates), and
// twice it saturates at 0xFFFF.
std::uint16_t waveVolume(std::uint32_t serverVolume) {
  // 100 % maps to full scale; the server allows amplification above it, which saturates.
  const std::uint64_t scaled = std::uint64_t{serverVolume} * 0xFFFFu / kNormalVolume;
  return static_cast<std::uint16_t>(std::min<std::uint64_t>(scaled, 0xFFFFu));
}

// Left goes in the low 16 bits and right in the high 16 bits.
std::uint32_t outputVolume(const SinkEntry& sink) {
  return std::uint32_t{waveVolume(sink.leftVolume)} |
         (std::uint32_t{waveVolume(sink.rightVolume)} << 16);
}

namespace {

// Sizes above 32 bits saturate to 0xFFFFFFFF rather than wrapping.
std::uint32_t countOf(std::size_t n) {
  return static_cast<std::uint32_t>(std::min<std::size_t>(n, 0xFFFFFFFFu));
}

// One destination line per sink or source. cControls counts hardware volume and hardware mute (0
// to 2), and each port becomes a connection carrying the entry's channel count. The dwDestination
// and dwSource numbers are left for buildMixers.
template <typename Entry>
MixerDestination destination(const Entry& entry, std::uint32_t componentType) {
  MixerDestination result;
  result.line.dwComponentType = componentType;
  result.line.cChannels = entry.channels;
  result.line.cConnections = countOf(entry.ports.size());
  result.line.cControls = (entry.hardwareVolume ? 1u : 0u) + (entry.hardwareMute ? 1u : 0u);
  result.line.szName = entry.description;
  result.line.szShortName = entry.name;
  for (const PortEntry& port : entry.ports) {
    MIXERLINE connection;
    connection.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED;
    connection.cChannels = entry.channels;
    connection.szName = port.description;
    connection.szShortName = port.description;
    result.connections.push_back(std::move(connection));
  }
  return result;
}

}  // namespace

// One mixer per card, in card order, so a mixer id is a position in snapshot.cards, as
// mixerOfSource assumes. Sinks and sources whose card matches no card appear in no mixer.
std::vector<MixerEntry> buildMixers(const ServerSnapshot& snapshot) {
  std::vector<MixerEntry> mixers;
  for (const CardEntry& card : snapshot.cards) {
    MixerEntry mixer;
    // Falls back to the card's name when it has no description.
    mixer.name = card.description.empty() ? card.name : card.description;
    for (const SinkEntry& sink : snapshot.sinks) {
      if (sink.card == card.index) {
        mixer.destinations.push_back(destination(sink, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS));
      }
    }
    for (const SourceEntry& source : snapshot.sources) {
      if (source.card == card.index && !source.monitor) {
        mixer.destinations.push_back(destination(source, MIXERLINE_COMPONENTTYPE_DST_WAVEIN));
      }
    }
    // Numbered only after every destination is collected, so the sinks come first. A card with two
    // sinks and one source gives that source dwDestination 2.
    for (std::uint32_t d = 0; d < mixer.destinations.size(); ++d) {
      mixer.destinations[d].line.dwDestination = d;
      for (std::uint32_t s = 0; s < mixer.destinations[d].connections.size(); ++s) {
        mixer.destinations[d].connections[s].dwDestination = d;
        mixer.destinations[d].connections[s].dwSource = s;
      }
    }
    mixers.push_back(std::move(mixer));
  }
  return mixers;
}

// The source argument is a position in snapshot.sources. The result is nullopt when that position
// is out of range, the source has no card (kNoIndex), or its card is missing from cards.
std::optional<MixerId> mixerOfSource(const ServerSnapshot& snapshot, std::size_t source) {
  if (source >= snapshot.sources.size()) return std::nullopt;
  const std::uint32_t card = snapshot.sources[source].card;
  if (card == kNoIndex) return std::nullopt;
  for (std::size_t i = 0; i < snapshot.cards.size(); ++i) {
    if (snapshot.cards[i].index == card) return static_cast<MixerId>(i);
  }
  return std::nullopt;
}

}  // namespace kestrel::pulse
