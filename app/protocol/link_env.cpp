/*
 * Fills the dispatcher's and the datacenter's callback tables with the panel, media and channel
 * copy functions, so that those two modules reach them only through the tables.
 */
#include "app/protocol/link_env.h"

#include "app/protocol/channel_copy.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/dispatch.h"
#include "app/protocol/media_client.h"
#include "app/protocol/media_player.h"
#include "app/protocol/panel.h"

void link_env_install() {
    DispatchEnv& d = dispatch_env();
    d.panel_key = panel_key;
    d.panel_control = panel_control;
    d.panel_encoder = panel_encoder;
    d.panel_fader_ack = panel_fader_ack;
    d.panel_fader_report = panel_fader_report;
    d.panel_fader_pass = panel_fader_pass;
    d.panel_refresh = panel_refresh;
    d.panel_faders_refresh = panel_faders_refresh;
    d.panel_poll = panel_poll;
    d.media_frame = media_on_status_frame;
    // Two modules share this single entry, so each media poll of the dispatcher also drives the
    // player, after the media client.
    d.media_poll = [] {
        media_poll();
        player_poll();
    };

    DcEnv& e = dc_env();
    e.panel_param = panel_param;
    e.panel_fader_store = panel_fader_store;
    e.read_finished = panel_read_finished;
    e.send_drained = channel_copy_send_drained;
}
