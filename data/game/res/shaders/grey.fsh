// Disabled buttons and locked items: the texel's luminance, tinted by the node's colour.
#ifdef GL_ES
precision mediump float;
#endif
varying vec2 v_texCoord;
varying vec4 v_color;
uniform sampler2D u_texture;

void main() {
    vec4 texel = texture2D(u_texture, v_texCoord);
    float luminance = dot(texel.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(luminance, luminance, luminance, texel.a) * v_color;
}
