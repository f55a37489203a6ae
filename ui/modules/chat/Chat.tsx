// The staff chat: two channels, each opened afresh on every switch and on
// every visit (always on "team" first). The frame puts it into its
// `chat-page` container, which this view's stylesheet fills.
import { useState } from 'preact/hooks';
import type { ChannelKey } from './chatApi';
import { ChannelView } from './ChannelView';
import './Chat.css';

export default function Chat() {
  const [channel, setChannel] = useState<ChannelKey>('team');
  return <ChannelView key={channel} channel={channel} onSwitch={setChannel} />;
}
