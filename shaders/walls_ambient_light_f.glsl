uniform sampler2D tex;

in vec2 f_world_pos;
in vec2 f_normal;

out vec4 color;

void main()
{
	float ambient = texture(tex, (f_world_pos + normalize(f_normal) * 0.1) / 64.0).r;
	color = vec4(ambient, ambient, ambient, 1.0);
}
